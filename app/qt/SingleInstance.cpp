#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quorvelle::qt {

namespace {

// $XDG_RUNTIME_DIR belongs to the user alone; without it, a private folder of
// our own under the temporary directory, refused if someone else owns it.
std::string LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quorvelle-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    chmod(folder.c_str(), 0700);
    return folder;
}

}  // namespace

bool AcquireSingleInstance() {
    const std::string folder = LockFolder();
    if (folder.empty()) return true;
    const std::string path = folder + "/Quorvelle.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    return true;  // the descriptor stays open for the life of the process
}

}  // namespace quorvelle::qt
