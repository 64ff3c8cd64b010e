// The program's own windows: one window procedure ties each window to its
// object when the window is created and hands every message to the object.
#pragma once

#include <optional>

#include "form/StartUp.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

// What a window class of ours differs in; the cursor is always the arrow.
struct WindowClass {
    const wchar_t* Name;
    HICON Icon = nullptr;
    HBRUSH Background = nullptr;
};

// Registers the class; a second registration of a class this program already
// has is refused by the system, harmlessly.
void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass, WNDPROC procedure);

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Hwnd() const { return hwnd_; }
    // Why a window the program cannot run without was not made; the
    // object is then only fit to be destroyed.
    const std::optional<StartFailure>& CreationFailure() const { return creationFailure_; }

protected:
    Window() = default;
    // A window still there is destroyed without reaching OnMessage: the
    // derived object is gone by then.
    virtual ~Window();

    // Registers the class and creates the window; from WM_NCCREATE on every
    // message goes to OnMessage, with hwnd_ set. False when the window could
    // not be had, OnMessage's -1 for WM_CREATE included; hwnd_ is then null.
    bool Create(HINSTANCE instance, const WindowClass& windowClass, DWORD exStyle, const wchar_t* title, DWORD style,
                int x, int y, int width, int height, HWND owner);
    // Create for a window the program cannot run without: a refusal is kept
    // as the CreationFailure, naming the class and the system's error.
    bool CreateOrFail(HINSTANCE instance, const WindowClass& windowClass, DWORD exStyle, const wchar_t* title,
                      DWORD style, int x, int y, int width, int height, HWND owner);
    // Destroys the window while the derived object can still take its messages.
    void Destroy();

    // The derived window's messages; what it does not handle goes here.
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // From WM_NCCREATE until WM_NCDESTROY.
    HWND hwnd_ = nullptr;

private:
    std::optional<StartFailure> creationFailure_;

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace quorvelle::win32
