// Whole-file reads and atomic replacement on POSIX systems.
#include "settings/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorvelle {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    struct stat dirStat {};
    if (::stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) return false;
    // Root may write through any mode; a folder or file marked read-only is
    // refused all the same, as the user asked for.
    if ((dirStat.st_mode & kAnyWrite) == 0) return false;

    struct stat fileStat {};
    const bool exists = ::stat(path.c_str(), &fileStat) == 0;
    if (exists && (!S_ISREG(fileStat.st_mode) || (fileStat.st_mode & kAnyWrite) == 0)) return false;
    // The rename needs only the folder's write right; the file's own must be
    // asked for too, or a file this user may not write (another owner's, an
    // ACL, owner bits without write) would be replaced all the same.
    if (exists && ::access(path.c_str(), W_OK) != 0) return false;

    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + string.
    std::string hidden(".");
    hidden.append(path.filename().string()).append(".XXXXXX");
    std::string tempName = (dir / hidden).string();
    std::vector<char> templ(tempName.begin(), tempName.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) return false;
    const std::string temp(templ.data());

    mode_t mode = 0;
    if (exists) {
        mode = fileStat.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace quorvelle
