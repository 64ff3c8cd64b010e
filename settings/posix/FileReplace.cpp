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
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <utility>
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

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Where a path's file is once every link on the way is followed: its folder,
// open, and its name there.
struct Place {
    enum class Result {
        Found,     // the name is there, and no link
        Missing,   // the name is not there; its folder is
        NoFolder,  // a folder on the way is not there (or is no folder)
        Refused,   // a loop of links, a link to a place of another's, an error
    };
    Result Status = Result::Refused;
    Fd Dir;
    std::string Name;
    struct stat Seen {};        // Found: the entry, as fstatat saw it
    std::vector<uid_t> Owners;  // the owners the entry must have once opened: those of the links to it
};

bool OwnedByAll(uid_t owner, const std::vector<uid_t>& owners) {
    return std::all_of(owners.begin(), owners.end(), [owner](uid_t o) { return o == owner; });
}

// The components of a path, without empty ones and ".".
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        std::string part = path.substr(begin, slash - begin);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        begin = slash + 1;
    }
    return parts;
}

std::optional<std::string> LinkText(int dir, const std::string& name, const struct stat& st) {
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(n));
}

// The walk goes a component at a time through open folders (openat with
// O_NOFOLLOW), every link on the way followed by hand, as the kernel would
// (40 at most). Run as root, a link of another user's leads only to what
// that user owns (a file or a folder; for a file not there yet, the folder
// it would be made in): a link planted by a user must not make root read or
// write a place of another's, on any component of the path. The owners are
// those of what was opened, so that a link changed meanwhile changes
// nothing; the caller checks the file it opens the same way.
Place Locate(const std::string& path) {
    Place place;
    if (path.empty()) return place;
    const bool root = ::geteuid() == 0;
    struct Step {
        std::string Name;
        std::vector<uid_t> Owners;  // of the links whose target this step ends
    };
    std::deque<Step> steps;
    // The target's components in front of what is left; the last one ends
    // the links in `owners`. False for a target with none ("/", ".").
    const auto take = [&steps](const std::string& text, const std::vector<uid_t>& owners) {
        const std::vector<std::string> parts = Components(text);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            steps.push_front({*it, it == parts.rbegin() ? owners : std::vector<uid_t>{}});
        }
        return !parts.empty();
    };
    const auto openRoot = [] { return Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };
    Fd dir = path.front() == '/' ? openRoot() : Fd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!take(path, {})) return place;  // a folder, no file
    int links = 0;
    while (dir.Get() >= 0 && !steps.empty()) {
        const Step step = std::move(steps.front());
        steps.pop_front();
        const bool last = steps.empty();
        struct stat st {};
        if (::fstatat(dir.Get(), step.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return place;
            struct stat folder {};
            if (!last || ::fstat(dir.Get(), &folder) != 0) {
                place.Status = Place::Result::NoFolder;
                return place;
            }
            if (!OwnedByAll(folder.st_uid, step.Owners)) return place;
            place.Status = Place::Result::Missing;
            place.Name = step.Name;
            place.Dir = std::move(dir);
            return place;
        }
        if (S_ISLNK(st.st_mode)) {
            const std::optional<std::string> target = LinkText(dir.Get(), step.Name, st);
            if (++links > kMaxLinks || !target) return place;
            std::vector<uid_t> owners = step.Owners;
            if (root && st.st_uid != 0) owners.push_back(st.st_uid);
            if (target->front() == '/') dir = openRoot();
            if (!take(*target, owners)) {
                // A link to "/" or ".": the folder itself is its place.
                struct stat folder {};
                if (last || ::fstat(dir.Get(), &folder) != 0 || !OwnedByAll(folder.st_uid, owners)) return place;
            }
            continue;
        }
        if (!OwnedByAll(st.st_uid, step.Owners)) return place;
        if (last) {
            place.Owners = step.Owners;
            place.Status = Place::Result::Found;
            place.Name = step.Name;
            place.Seen = st;
            place.Dir = std::move(dir);
            return place;
        }
        if (!S_ISDIR(st.st_mode)) {
            place.Status = Place::Result::NoFolder;
            return place;
        }
        Fd next(::openat(dir.Get(), step.Name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        // Changed since it was looked at: the opened one counts.
        if (next.Get() < 0 || ::fstat(next.Get(), &opened) != 0 || !OwnedByAll(opened.st_uid, step.Owners)) {
            return place;
        }
        dir = std::move(next);
    }
    return place;
}

// Opens the file Locate found, and only that: no link, and of the owners its
// links ask for.
Fd OpenFound(const Place& place, int flags) {
    Fd fd(::openat(place.Dir.Get(), place.Name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() >= 0 && (::fstat(fd.Get(), &st) != 0 || !OwnedByAll(st.st_uid, place.Owners))) fd.Reset();
    return fd;
}

// The temporary file's name: ".<name>.qvtmp-" and six letters or digits, as
// mkstemp makes them. Opened here (not by mkstemp) so that a new file gets
// the mode the umask gives, without changing the process's umask.
std::string TemporaryName(const std::string& name) {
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
    return hidden;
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
    const Place place = Locate(path);
    if (place.Status == Place::Result::Missing || place.Status == Place::Result::NoFolder) return result;
    result.Status = FileRead::Result::Unreadable;
    if (place.Status != Place::Result::Found) return result;
    // Non-blocking, so that a FIFO in its place cannot hang the start.
    const Fd fd = OpenFound(place, O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
        result.Bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result.Status = FileRead::Result::Read;
                break;
            }
            result.Bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (result.Status != FileRead::Result::Read) result.Bytes.clear();
    return result;
}

namespace {

// The profile functions' way, for a file in a folder no temporary file can
// be made in: the file itself written over. Not all or nothing, but the only
// way such a file can be saved at all; its mode and owner stay. What the
// file grows by goes first, so that a full disk leaves the old bytes whole;
// the cut to the new length comes last, once every new byte is down.
bool WriteInPlace(const Place& place, const std::string& bytes) {
    const Fd fd = OpenFound(place, O_WRONLY);
    if (fd.Get() < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    const auto oldSize = static_cast<std::size_t>(ok ? st.st_size : 0);
    if (ok && bytes.size() > oldSize) {
        ok = ::lseek(fd.Get(), static_cast<off_t>(oldSize), SEEK_SET) >= 0 && WriteAll(fd.Get(), bytes.substr(oldSize));
        // What got down of the tail goes again; a failure here leaves the
        // old bytes whole all the same, only longer.
        if (!ok && ::ftruncate(fd.Get(), static_cast<off_t>(oldSize)) != 0) ok = false;
    }
    if (ok) {
        ok =
            ::lseek(fd.Get(), 0, SEEK_SET) == 0 && WriteAll(fd.Get(), bytes.substr(0, std::min(oldSize, bytes.size())));
    }
    if (ok && bytes.size() < oldSize) ok = ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) == 0;
    return ok && ::fsync(fd.Get()) == 0;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
    const Place place = Locate(path);
    const bool exists = place.Status == Place::Result::Found;
    if (!exists && place.Status != Place::Result::Missing) return false;
    const int dir = place.Dir.Get();
    struct stat dirStat {};
    if (::fstat(dir, &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) return false;

    const struct stat& fileStat = place.Seen;
    // Root may write through any mode; a file marked read-only is refused
    // all the same, as the user asked for.
    if (exists && (!S_ISREG(fileStat.st_mode) || (fileStat.st_mode & kAnyWrite) == 0)) return false;
    // The rename needs only the folder's write right; the file's own must be
    // asked for too, or a file this user may not write (another owner's, an
    // ACL, owner bits without write) would be replaced all the same.
    if (exists && ::faccessat(dir, place.Name.c_str(), W_OK, 0) != 0) return false;

    // A folder marked read-only gets no temporary file, root's run included.
    std::string temp;
    Fd fd;
    bool refused = (dirStat.st_mode & kAnyWrite) == 0;
    if (!refused) {
        for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
            temp = TemporaryName(place.Name);
            fd.Reset(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (fd.Get() < 0 && errno != EEXIST) break;
        }
        refused = fd.Get() < 0 && (errno == EACCES || errno == EPERM);
    }
    // Only a folder this user may not write is a reason to write in place;
    // no space, no inodes, a quota or too many open files leave the old file
    // as it is.
    if (fd.Get() < 0) return refused && exists && WriteInPlace(place, bytes);

    bool ok = WriteAll(fd.Get(), bytes) && (!exists || KeepOwnerAndMode(fd.Get(), fileStat)) && ::fsync(fd.Get()) == 0;
    ok = (::close(fd.Release()) == 0) && ok;
    if (ok) ok = ::renameat(dir, temp.c_str(), dir, place.Name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file.
    const Fd sync(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (sync.Get() >= 0) (void)::fsync(sync.Get());
    return true;
}

void RemoveStaleReplacements(const std::string& path) {
    const Place place = Locate(path);
    if (place.Status != Place::Result::Found && place.Status != Place::Result::Missing) return;
    const int listed = ::openat(place.Dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, place.Name)) continue;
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
    const Place place = Locate(path);
    if (place.Status != Place::Result::Found && place.Status != Place::Result::Missing) return;
    const std::string name = "." + place.Name + kLockSuffix;
    // Never through a link, and never made anew by root for another user:
    // a lock file root makes in a user's folder is given to that folder's
    // owner, so that the user's own runs can take it too.
    // A folder marked read-only gets none, as it gets no temporary file.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    struct stat folder {};
    if (::fstat(place.Dir.Get(), &folder) != 0) return;
    Fd fd;
    if ((folder.st_mode & kAnyWrite) != 0) {
        fd.Reset(::openat(place.Dir.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666));
    } else {
        errno = EEXIST;
    }
    if (fd.Get() >= 0) {
        struct stat own {};
        if (::fstat(fd.Get(), &own) == 0 && own.st_uid != folder.st_uid) {
            // The lock file works whoever owns it; the owner is only tidiness.
            if (::fchown(fd.Get(), folder.st_uid, folder.st_gid) != 0) errno = 0;
        }
    } else if (errno == EEXIST) {
        // Read alone will do: flock needs no write right.
        fd.Reset(::openat(place.Dir.Get(), name.c_str(), O_RDONLY | kFlags));
    }
    struct stat st {};
    // A folder this user may not write: no lock to take, the write goes on.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Another instance holds it for the time its write takes; one that hangs
    // must not keep this one from ending.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd.Release();
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::~FileLock() {
    if (handle_ >= 0) ::close(handle_);  // the lock goes with the descriptor
}

bool FileLock::Held() const {
    return handle_ >= 0;
}

}  // namespace quorvelle
