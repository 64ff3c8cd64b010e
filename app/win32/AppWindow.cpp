#include "app/win32/AppWindow.h"

#include <vector>

#include "app/win32/Resource.h"
#include "app/win32/SystemServices.h"
#include "app/win32/TextCodec.h"
#include "app/win32/Win32.h"

namespace quorvelle::win32 {
namespace {

constexpr const wchar_t* kAppClass = L"QuorvelleApp";

// While a box is up, every other window of ours takes no input, as with any
// modal box of the program; the box itself is owned by the application window.
class TaskWindowsDisabled {
public:
    TaskWindowsDisabled() { EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this)); }
    ~TaskWindowsDisabled() {
        for (HWND w : disabled_) IgnoreResult(EnableWindow(w, TRUE));
    }
    TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
    TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Disable(HWND w, LPARAM self) {
        if (IsWindowVisible(w) && IsWindowEnabled(w)) {
            IgnoreResult(EnableWindow(w, FALSE));
            reinterpret_cast<TaskWindowsDisabled*>(self)->disabled_.push_back(w);
        }
        return TRUE;
    }
    std::vector<HWND> disabled_;
};

}  // namespace

AppWindow::AppWindow(HINSTANCE instance, std::string title) : title_(std::move(title)) {
    icon_ = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hIcon = icon_;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kAppClass;
    IgnoreResult(RegisterClassExW(&wc));
    // Zero-sized, so the user never sees it; it exists for the taskbar button
    // and as the owner of the form and of the boxes.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    hwnd_ = CreateWindowExW(0, kAppClass, Widen(title_).c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0, nullptr,
                            nullptr, instance, this);
}

AppWindow::~AppWindow() {
    IgnoreResult(DestroyWindow(hwnd_));
}

void AppWindow::Minimize() {
    if (IsIconic(hwnd_)) return;
    IgnoreResult(ShowWindow(hwnd_, SW_MINIMIZE));
    // An owned window goes with its owner; said outright, since not every
    // system hides an owned overlapped window by itself.
    if (mainForm_) IgnoreResult(ShowWindow(mainForm_, SW_HIDE));
    if (onMinimize_) onMinimize_();
}

void AppWindow::ShowAppWindow() {
    IgnoreResult(ShowWindow(hwnd_, SW_SHOW));
}
void AppWindow::HideAppWindow() {
    IgnoreResult(ShowWindow(hwnd_, SW_HIDE));
}

void AppWindow::Restore() {
    if (!IsIconic(hwnd_)) return;
    IgnoreResult(ShowWindow(hwnd_, SW_RESTORE));
    if (mainForm_) IgnoreResult(ShowWindow(mainForm_, SW_SHOW));
}

void AppWindow::BringAppToFront() {
    IgnoreResult(SetForegroundWindow(hwnd_));
}

void AppWindow::ShowMessage(const std::string& text, UINT flags) {
    TaskWindowsDisabled modal;
    IgnoreResult(MessageBoxW(hwnd_, Widen(text).c_str(), Widen(title_).c_str(), flags));
}

void AppWindow::ShowExceptionBox(const std::string& text) {
    ShowMessage(text, MB_OK | MB_ICONSTOP);
}

LRESULT CALLBACK AppWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<AppWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<AppWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Handle(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT AppWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SYSCOMMAND:
            // The taskbar button's commands act on the whole program.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    Minimize();
                    return 0;
                case SC_RESTORE:
                    Restore();
                    return 0;
                case SC_CLOSE:
                    if (mainForm_) IgnoreResult(PostMessageW(mainForm_, WM_CLOSE, 0, 0));
                    return 0;
                default:
                    break;
            }
            break;
        case WM_ACTIVATE:
            // Whoever brings the application window to the front means the form.
            if (LOWORD(wParam) != WA_INACTIVE && mainForm_ && IsWindowVisible(mainForm_) &&
                IsWindowEnabled(mainForm_)) {
                IgnoreResult(SetActiveWindow(mainForm_));
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace quorvelle::win32
