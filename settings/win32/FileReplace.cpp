// Whole-file reads and atomic replacement on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "settings/FileReplace.h"

#include <windows.h>

#include <algorithm>

namespace quorvelle {

namespace {

// Closes a handle when it goes out of scope.
struct HandleCloser {
    HANDLE h;
    ~HandleCloser() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    HandleCloser file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        return false;
    }
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempFileNameW(dir.c_str(), L"qvl", 0, temp) == 0) return false;
    bool ok = false;
    {
        HandleCloser file{CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.h != INVALID_HANDLE_VALUE) {
            ok = true;
            std::size_t done = 0;
            while (ok && done < bytes.size()) {
                DWORD wrote = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
                ok = WriteFile(file.h, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
                done += wrote;
            }
            ok = ok && FlushFileBuffers(file.h);
        }
    }
    if (ok) ok = MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(temp);
    return ok;
}

}  // namespace quorvelle
