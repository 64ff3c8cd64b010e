// Whole-file reads and atomic replacement on Windows, through the
// wide-character calls so that any path works whatever the code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "settings/FileReplace.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace quorvelle {

namespace {

constexpr std::size_t kSuffixLength = 6;
constexpr std::wstring_view kSuffixChars = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A mark no user gives a file of their own: the clean-up takes only ours.
constexpr std::wstring_view kTemporaryMark = L".qvtmp-";

// Closes a handle when it goes out of scope.
struct HandleCloser {
    explicit HandleCloser(HANDLE handle) : h(handle) {}
    HANDLE h;
    ~HandleCloser() {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so that is the value
        // left unclosed.
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // A copy would close the same handle a second time.
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;
};

std::wstring Widen(const std::string& utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted, so n is exactly the string's size: the two bytes of "é" give n = 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

// One allocation for a path made of pieces.
std::wstring Join(std::initializer_list<std::wstring_view> pieces) {
    std::size_t size = 0;
    for (const std::wstring_view piece : pieces) size += piece.size();
    std::wstring out;
    out.reserve(size);
    for (const std::wstring_view piece : pieces) out.append(piece);
    return out;
}

// A path's folder (with its separator; ".\\" for none) and its file name.
struct PathParts {
    std::wstring_view Folder;
    std::wstring_view Name;
};

// Both parts are views into path, which must outlive them. "C:\a\b.ini" splits into "C:\a\" and
// "b.ini".
PathParts Split(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {L".\\", path};
    return {std::wstring_view(path).substr(0, slash + 1), std::wstring_view(path).substr(slash + 1)};
}

// ".<name>.qvtmp-" and six letters or digits: the same form as on POSIX systems.
std::wstring TemporaryName(const PathParts& target) {
    static std::uint64_t state = 0;
    if (state == 0) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        state = (static_cast<std::uint64_t>(now.QuadPart) << 16) ^
                (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40) ^ 0x9E3779B97F4A7C15ull;
    }
    wchar_t suffix[kSuffixLength];
    for (wchar_t& c : suffix) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = kSuffixChars[state % kSuffixChars.size()];
    }
    return Join({target.Folder, L".", target.Name, kTemporaryMark, std::wstring_view(suffix, kSuffixLength)});
}

bool IsTemporaryName(std::wstring_view entry, std::wstring_view name) {
    const std::size_t prefix = 1 + name.size() + kTemporaryMark.size();
    if (entry.size() != prefix + kSuffixLength || entry[0] != L'.' || entry.substr(1, name.size()) != name ||
        entry.substr(1 + name.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    return entry.substr(prefix).find_first_not_of(kSuffixChars) == std::wstring_view::npos;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // The cap of 1 MiB keeps the count within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
        // Empty input writes nothing and succeeds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote != chunk) return false;
        done += wrote;
    }
    return true;
}

// The profile functions' way, for a file in a folder where no temporary file
// can be made (a file given write access inside Program Files): the file
// itself written over. Its attributes and ACL stay. What the file grows by
// goes first, so that a full disk leaves the old bytes whole; the cut to the
// new length comes last, once every new byte is down.
bool WriteInPlace(const std::wstring& target, const std::string& bytes) {
    HandleCloser file{CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    LARGE_INTEGER size{};
    if (file.h == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.h, &size)) return false;
    const auto oldSize = static_cast<std::size_t>(size.QuadPart);
    const auto seek = [&file](std::size_t to) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(to);
        return SetFilePointerEx(file.h, at, nullptr, FILE_BEGIN) != 0;
    };
    if (bytes.size() > oldSize && !(seek(oldSize) && WriteAll(file.h, bytes.substr(oldSize)))) {
        if (seek(oldSize)) SetEndOfFile(file.h);  // what got down of the tail goes again
        return false;
    }
    if (!seek(0) || !WriteAll(file.h, bytes.substr(0, std::min(oldSize, bytes.size())))) return false;
    if (bytes.size() < oldSize && !(seek(bytes.size()) && SetEndOfFile(file.h))) return false;
    return FlushFileBuffers(file.h) != 0;
}

// A write in flight of another instance is younger than this (100 ns units).
constexpr std::uint64_t kStaleAfter = 60ull * 10'000'000ull;

std::uint64_t Ticks(const FILETIME& time) {
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    // Sharing everything lets another process write, rename or replace the file while it is being
    // read here.
    HandleCloser file{CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.Status = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? FileRead::Result::Missing
                                                                                         : FileRead::Result::Unreadable;
        return result;
    }
    result.Status = FileRead::Result::Unreadable;
    LARGE_INTEGER size{};
    // The size only saves reallocations; the loop reads until a read returns zero bytes, whatever
    // the size said.
    if (GetFileSizeEx(file.h, &size)) result.Bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) {
            // A failure midway drops what was read, so a partial file is never handed on as
            // content.
            result.Bytes.clear();
            return result;
        }
        if (got == 0) break;
        result.Bytes.append(buffer, got);
    }
    result.Status = FileRead::Result::Read;
    return result;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
    const std::wstring target = Widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        return false;
    }
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TemporaryName(Split(target));
        created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // Only a folder this user may not write is a reason to write in place;
    // a full disk, a quota or too many open files leave the old file as it is.
    if (created == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_ACCESS_DENIED && exists && WriteInPlace(target, bytes);
    }
    bool ok = false;
    {
        HandleCloser file{created};
        ok = WriteAll(file.h, bytes) && FlushFileBuffers(file.h);
    }
    // ReplaceFileW keeps the old file's attributes, ACL and creation time;
    // it needs a file there to replace.
    if (ok) {
        ok = (exists &&
              ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
             MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

void RemoveStaleReplacements(const std::string& path) {
    const std::wstring target = Widen(path);
    const PathParts parts = Split(target);
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(Join({parts.Folder, L".", parts.Name, kTemporaryMark, L"*"}).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            IsTemporaryName(entry.cFileName, parts.Name) && Ticks(entry.ftLastWriteTime) + kStaleAfter < Ticks(now)) {
            // One that will not go stays, harmless.
            (void)DeleteFileW(Join({parts.Folder, entry.cFileName}).c_str());
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    const std::wstring target = Widen(path);
    const PathParts parts = Split(target);
    const std::wstring name = Join({parts.Folder, L".", parts.Name, Widen(kLockSuffix)});
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    // Read alone will do where another user made it.
    if (file == INVALID_HANDLE_VALUE) {
        file = CreateFileW(name.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return;  // a folder this user may not write: the write goes on
    // Another instance holds it for the time its write takes; one that hangs
    // must not keep this one from ending.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait.count());
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            handle_ = file;
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION || GetTickCount64() >= deadline) break;
        Sleep(5);
    }
    CloseHandle(file);
}

FileLock::~FileLock() {
    if (handle_ == nullptr) return;
    OVERLAPPED at{};
    UnlockFileEx(handle_, 0, 1, 0, &at);
    CloseHandle(handle_);
}

bool FileLock::Held() const {
    return handle_ != nullptr;
}

}  // namespace quorvelle
