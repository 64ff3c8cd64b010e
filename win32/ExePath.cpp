/*
 * Asks Windows for the running exe's path, with a buffer that grows until it fits.
 */
#include "win32/ExePath.h"

#include "win32/Win32.h"

namespace quorvelle::win32 {

std::wstring ExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // A full buffer means a cut path: 260 characters become 520, then 1040.
        path.resize(path.size() * 2);
    }
}

}  // namespace quorvelle::win32
