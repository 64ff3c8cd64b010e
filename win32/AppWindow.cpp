#include "win32/AppWindow.h"

#include <vector>

#include "win32/Resource.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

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
    // Zero-sized, so the user never sees it; it exists for the taskbar button
    // and as the owner of the form and of the boxes.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    // The failure is kept.
    IgnoreResult(CreateOrFail(instance, WindowClass{kAppClass, icon_}, 0, Widen(title_).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                              nullptr));
}

AppWindow::~AppWindow() {
    Destroy();
}

void AppWindow::Minimize() {
    if (IsIconic(hwnd_)) return;
    IgnoreResult(ShowWindow(hwnd_, SW_MINIMIZE));
    // An owned window goes with its owner; said outright, since not every
    // system hides an owned overlapped window by itself.
    if (mainForm_) IgnoreResult(ShowWindow(mainForm_, SW_HIDE));
    if (onMinimize_) onMinimize_();
}

void AppWindow::Show() {
    IgnoreResult(ShowWindow(hwnd_, SW_SHOW));
}
void AppWindow::Hide() {
    IgnoreResult(ShowWindow(hwnd_, SW_HIDE));
}

void AppWindow::Restore() {
    if (IsIconic(hwnd_)) IgnoreResult(ShowWindow(hwnd_, SW_RESTORE));
    if (!mainForm_) return;
    // Whatever state the form was left in, hidden, minimized on its own (a
    // window manager may minimize it directly) or both, it comes back.
    if (IsIconic(mainForm_)) {
        IgnoreResult(ShowWindow(mainForm_, SW_RESTORE));
    } else if (!IsWindowVisible(mainForm_)) {
        IgnoreResult(ShowWindow(mainForm_, SW_SHOW));
    }
}

void AppWindow::Activate() {
    // The form straight away where it can take the input: through the
    // application window it would be two activations, and under Wine each
    // waits for the window manager.
    const bool formReady = mainForm_ && IsWindowVisible(mainForm_) && IsWindowEnabled(mainForm_);
    IgnoreResult(SetForegroundWindow(formReady ? mainForm_ : hwnd_));
}

void AppWindow::ShowMessage(const std::string& text, UINT flags) {
    TaskWindowsDisabled modal;
    // Owned by the zero-sized application window, the box was the form's
    // sibling: a click on the form raised the form over it. An owned window
    // stays above its owner, and the window manager keeps it so.
    HWND owner = mainForm_ && IsWindow(mainForm_) ? mainForm_ : hwnd_;
    IgnoreResult(MessageBoxW(owner, Widen(text).c_str(), Widen(title_).c_str(), flags));
}

bool AppWindow::ActivateBoxOver(HWND owner) {
    if (!owner || IsWindowEnabled(owner)) return false;
    HWND box = GetLastActivePopup(owner);
    if (!box || box == owner || !IsWindowVisible(box) || !IsWindowEnabled(box)) return false;
    IgnoreResult(SetForegroundWindow(box));
    return true;
}

void AppWindow::ShowExceptionBox(const std::string& text) {
    ShowMessage(text, MB_OK | MB_ICONSTOP);
}

LRESULT AppWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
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
            // Whoever brings the application window to the front means the
            // form, or the box over it.
            if (LOWORD(wParam) != WA_INACTIVE && mainForm_ && IsWindowVisible(mainForm_)) {
                if (IsWindowEnabled(mainForm_)) {
                    IgnoreResult(SetActiveWindow(mainForm_));
                    return 0;
                }
                if (ActivateBoxOver(mainForm_)) return 0;
            }
            break;
        default:
            break;
    }
    return Window::OnMessage(msg, wParam, lParam);
}

}  // namespace quorvelle::win32
