// Whole-file reads and atomic replacement through the system's own file
// calls; one implementation per system. Paths are UTF-8.
#pragma once

#include <chrono>
#include <string>

namespace quorvelle {

struct FileRead {
    enum class Result {
        Read,
        Missing,     // nothing there (a link to nothing included)
        Unreadable,  // something there that cannot be read: a folder, no right
    };
    Result Status = Result::Missing;
    std::string Bytes;
};

FileRead ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`: the file is either the old one or the new one.
// Where no temporary file can be made there (a folder this user may not
// write, or one marked read-only), an existing file is truncated and written
// in place instead, as the profile functions write it. False, with `path`
// untouched, on any other failure, also when the file is marked read-only
// (which a privileged user could otherwise write through).
// What each system keeps:
//   POSIX: a link is written through: the file it names is the one replaced
//     (and created when missing), in its own folder; run as root, only a
//     link to a file (or folder) of the link's own owner. The new file gets
//     the old one's mode and owner.
//   Windows: an existing file is replaced with ReplaceFileW, which keeps its
//     attributes, ACL and creation time; a new file gets the folder's
//     inherited ACL. Links are not followed.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Removes the temporary files a write of `path` left behind when it was
// killed: only names of the exact form that write uses, ".<name>.qvtmp-XXXXXX" in
// the folder of the file it replaces, and only those older than a minute,
// since another instance (another display) may be writing the same file.
void RemoveStaleReplacements(const std::string& path);

// The lock of a file's read, merge and replace: an advisory lock (flock on
// POSIX, LockFileEx on Windows) of ".<name>.lock" beside the file (beside
// the file a link names), made when missing and left there. Two instances
// that write the same file at once (two displays ending together) run one
// after the other. Taken for its life; where none can be had (a folder this
// user may not write, or another holder beyond kLockWait) the write goes on
// without it.
inline constexpr const char* kLockSuffix = ".lock";
inline constexpr std::chrono::milliseconds kLockWait{5000};

class FileLock {
public:
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kLockWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE
#else
    int handle_ = -1;  // a descriptor
#endif
};

}  // namespace quorvelle
