// The one way this layer includes the Windows headers, and the small helpers
// every file of it uses.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> first: the others build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <cstdint>

#include "core/Geometry.h"

namespace quorvelle::win32 {

inline HWND ToHwnd(WindowId id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
inline WindowId ToWindowId(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// Marks a system call whose result the program ignores on purpose.
template <class T>
void IgnoreResult(T) {}

}  // namespace quorvelle::win32
