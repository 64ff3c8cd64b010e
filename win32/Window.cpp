/*
 * Ties a Win32 window to a C++ object through the window's user data. Create passes the object's
 * address as the creation parameter, Procedure stores it at WM_NCCREATE, and from then on each
 * message finds its object there and goes to the virtual OnMessage. WM_NCDESTROY cuts the tie from
 * both sides, so hwnd_ is non-null only while the window can reach the object.
 */
#include "win32/Window.h"

#include <string>

#include "form/StartUp.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = windowClass.Icon;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = windowClass.Background;
    wc.lpszClassName = windowClass.Name;
    // When the name is already registered, the first registration's icon, background and procedure
    // stay in force.
    IgnoreResult(RegisterClassExW(&wc));
}

Window::~Window() {
    if (!hwnd_) return;
    // With the user data cleared first, Procedure hands the messages DestroyWindow sends to
    // DefWindowProcW.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    IgnoreResult(DestroyWindow(hwnd_));
}

bool Window::Create(HINSTANCE instance, const WindowClass& windowClass, DWORD exStyle, const wchar_t* title,
                    DWORD style, int x, int y, int width, int height, HWND owner) {
    RegisterWindowClass(instance, windowClass, Procedure);
    HWND created =
        CreateWindowExW(exStyle, windowClass.Name, title, style, x, y, width, height, owner, nullptr, instance, this);
    // A refused creation has already sent WM_NCDESTROY, or never WM_NCCREATE.
    if (!created) hwnd_ = nullptr;
    return created != nullptr;
}

bool Window::CreateOrFail(HINSTANCE instance, const WindowClass& windowClass, DWORD exStyle, const wchar_t* title,
                          DWORD style, int x, int y, int width, int height, HWND owner) {
    if (Create(instance, windowClass, exStyle, title, style, x, y, width, height, owner)) return true;
    // Read before anything else can set it.
    const DWORD error = GetLastError();
    // For class QuorvelleMenuOwner and error 5 the detail reads " (QuorvelleMenuOwner, error 5)".
    creationFailure_ = StartFailure{TextId::WindowNotCreated,
                                    " (" + Narrow(windowClass.Name) + ", error " + std::to_string(error) + ")"};
    return false;
}

void Window::Destroy() {
    // Procedure nulls hwnd_ during this call, so a second Destroy, or the destructor after it,
    // does nothing.
    if (hwnd_) IgnoreResult(DestroyWindow(hwnd_));
}

LRESULT Window::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_GETMINMAXINFO can come before WM_NCCREATE, when no object is tied yet.
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // OnMessage must not delete the object: self is still written to after WM_NCDESTROY. hwnd_ is
    // cleared only afterwards because the default handling passes it on.
    const LRESULT result = self->OnMessage(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The handle is dead from here on; nothing may reach the object by it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace quorvelle::win32
