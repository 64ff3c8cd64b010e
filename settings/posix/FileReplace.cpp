// Whole-file reads and atomic replacement on POSIX systems.
#include "settings/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace quorvelle {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr std::size_t kSuffixLength = 6;
constexpr time_t kStaleAfterSeconds = 60;
constexpr std::string_view kSuffixChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Between the name and the six letters: a mark no user gives a file of
// their own, so that the clean-up never takes one (".Quorvelle.ini.backup").
constexpr std::string_view kTemporaryMark = ".qvtmp-";

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The file a path names once its links are followed, whether that file is
// there or not; nullopt for a loop of links. Run as root, a link is followed
// only to what its own owner owns (a file, or the folder a missing one would
// be made in): a user's link must not make root write a file of another's.
std::optional<std::string> FollowLinks(std::string path) {
    const bool root = ::geteuid() == 0;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty()) return std::nullopt;
        next = next.front() == '/' ? next : Join(DirName(path), next);
        if (root) {
            struct stat there {};
            if (::lstat(next.c_str(), &there) != 0 && ::stat(DirName(next).c_str(), &there) != 0) return std::nullopt;
            if (there.st_uid != st.st_uid) return std::nullopt;
        }
        path = std::move(next);
    }
    return std::nullopt;
}

// The temporary file's name: ".<name>.qvtmp-" and six letters or digits, as
// mkstemp makes them. Opened here (not by mkstemp) so that a new file gets
// the mode the umask gives, without changing the process's umask.
std::string TemporaryName(const std::string& dir, const std::string& name) {
    static std::uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
                (static_cast<std::uint64_t>(::getpid()) << 40) ^ 0x9E3779B97F4A7C15ull;
    }
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        suffix += kSuffixChars[state % kSuffixChars.size()];
    }
    std::string hidden(".");
    hidden.append(name).append(kTemporaryMark).append(suffix);
    return Join(dir, hidden);
}

bool IsTemporaryName(std::string_view entry, std::string_view name) {
    const std::size_t prefix = 1 + name.size() + kTemporaryMark.size();
    if (entry.size() != prefix + kSuffixLength || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry.substr(1 + name.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    return entry.substr(prefix).find_first_not_of(kSuffixChars) == std::string_view::npos;
}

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

// The new file gets the old one's owner and mode: a privileged run (sudo
// with the user's HOME) must not leave the user a file of root's.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    // Non-blocking, so that a FIFO in its place cannot hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.Status =
            (errno == ENOENT || errno == ENOTDIR) ? FileRead::Result::Missing : FileRead::Result::Unreadable;
        return result;
    }
    result.Status = FileRead::Result::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        result.Bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result.Status = FileRead::Result::Read;
                break;
            }
            result.Bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result.Status != FileRead::Result::Read) result.Bytes.clear();
    return result;
}

namespace {

// The profile functions' way, for a file in a folder no temporary file can
// be made in: the file itself written over. Not all or nothing, but the only
// way such a file can be saved at all; its mode and owner stay. What the
// file grows by goes first, so that a full disk leaves the old bytes whole;
// the cut to the new length comes last, once every new byte is down.
bool WriteInPlace(const std::string& target, const std::string& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const auto oldSize = static_cast<std::size_t>(ok ? st.st_size : 0);
    if (ok && bytes.size() > oldSize) {
        ok = ::lseek(fd, static_cast<off_t>(oldSize), SEEK_SET) >= 0 && WriteAll(fd, bytes.substr(oldSize));
        if (!ok) (void)::ftruncate(fd, static_cast<off_t>(oldSize));  // what got down of the tail goes again
    }
    if (ok) {
        ok = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes.substr(0, std::min(oldSize, bytes.size())));
    }
    if (ok && bytes.size() < oldSize) ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) return false;
    const std::string dir = DirName(*target);
    struct stat dirStat {};
    if (::stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) return false;

    struct stat fileStat {};
    const bool exists = ::stat(target->c_str(), &fileStat) == 0;
    // Root may write through any mode; a file marked read-only is refused
    // all the same, as the user asked for.
    if (exists && (!S_ISREG(fileStat.st_mode) || (fileStat.st_mode & kAnyWrite) == 0)) return false;
    // The rename needs only the folder's write right; the file's own must be
    // asked for too, or a file this user may not write (another owner's, an
    // ACL, owner bits without write) would be replaced all the same.
    if (exists && ::access(target->c_str(), W_OK) != 0) return false;

    // A folder marked read-only gets no temporary file, root's run included.
    std::string temp;
    int fd = -1;
    bool refused = (dirStat.st_mode & kAnyWrite) == 0;
    if (!refused) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = TemporaryName(dir, BaseName(*target));
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        refused = fd < 0 && (errno == EACCES || errno == EPERM);
    }
    // Only a folder this user may not write is a reason to write in place;
    // no space, no inodes, a quota or too many open files leave the old file
    // as it is.
    if (fd < 0) return refused && exists && WriteInPlace(*target, bytes);

    bool ok = WriteAll(fd, bytes) && (!exists || KeepOwnerAndMode(fd, fileStat)) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target->c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void RemoveStaleReplacements(const std::string& path) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) return;
    const std::string name = BaseName(*target);
    DIR* dir = ::opendir(DirName(*target).c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, name)) continue;
        // Only regular files of this user, never another's, never a link;
        // and only old ones: a young one may be another instance's write in
        // flight (two displays share the file).
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtime < now - kStaleAfterSeconds) {
            (void)::unlinkat(dirFd, entry->d_name, 0);  // one that will not go stays, harmless
        }
    }
    ::closedir(dir);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) return;
    const std::string dir = DirName(*target);
    const std::string name = Join(dir, "." + BaseName(*target) + kLockSuffix);
    // Never through a link, and never made anew by root for another user:
    // a lock file root makes in a user's folder is given to that folder's
    // owner, so that the user's own runs can take it too.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat dirStat {};
        struct stat own {};
        if (::stat(dir.c_str(), &dirStat) == 0 && ::fstat(fd, &own) == 0 && own.st_uid != dirStat.st_uid) {
            (void)::fchown(fd, dirStat.st_uid, dirStat.st_gid);
        }
    } else if (errno == EEXIST) {
        // Read alone will do: flock needs no write right.
        fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return;  // a folder this user may not write: no lock to take, the write goes on
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Another instance holds it for the time its write takes; one that hangs
    // must not keep this one from ending.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
}

FileLock::~FileLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // the lock goes with the descriptor
}

}  // namespace quorvelle
