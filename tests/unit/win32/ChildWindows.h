// The child windows of a window, every level, as the Win32 tests walk them.
#pragma once

#include <vector>

#include "win32/Win32.h"

namespace quorvelle::test {

inline std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace quorvelle::test
