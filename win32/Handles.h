// The system's handles that are ours to give back, owned by type: each goes
// back to the system when its holder goes, whatever path leaves the scope.
#pragma once

#include <memory>
#include <type_traits>

#include "win32/Win32.h"

namespace quorvelle::win32 {

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { IgnoreResult(DeleteObject(object)); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const { IgnoreResult(CloseHandle(handle)); }
};
struct DeregisterSource {
    void operator()(HANDLE source) const { IgnoreResult(DeregisterEventSource(source)); }
};
struct UnhookEvent {
    void operator()(HWINEVENTHOOK hook) const { IgnoreResult(UnhookWinEvent(hook)); }
};
struct DestroyMenuHandle {
    void operator()(HMENU menu) const { IgnoreResult(DestroyMenu(menu)); }
};
struct FreeLocal {
    void operator()(void* memory) const { IgnoreResult(LocalFree(memory)); }
};

// Null is none, as the system returns on failure.
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, DeleteGdiObject>;
using Brush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, DeleteGdiObject>;
// A handle that is null on failure (a process, a mutex), never
// INVALID_HANDLE_VALUE.
using KernelHandle = std::unique_ptr<void, CloseKernelHandle>;
using EventSource = std::unique_ptr<void, DeregisterSource>;
using WinEventHook = std::unique_ptr<std::remove_pointer_t<HWINEVENTHOOK>, UnhookEvent>;
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, DestroyMenuHandle>;
template <typename T>
using LocalMemory = std::unique_ptr<T, FreeLocal>;

// A window's device context (the screen's for null), released with the window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// `object` selected into `dc` until the holder goes, then the one it replaced.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace quorvelle::win32
