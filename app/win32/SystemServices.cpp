#include "app/win32/SystemServices.h"

#include <cstring>

#include "app/MainForm.h"
#include "app/win32/TextCodec.h"
#include "app/win32/Win32.h"

namespace quorvelle::win32 {

WindowId Win32LockOs::ForegroundWindow() {
    return ToWindowId(::GetForegroundWindow());
}

std::string Win32LockOs::WindowTitle(WindowId window) {
    // Read wide so that a title shows right whatever the ANSI code page;
    // 255 lets through at most 254 characters, as the lock label always had.
    wchar_t buffer[256] = {};
    IgnoreResult(::GetWindowTextW(ToHwnd(window), buffer, 255));
    return Narrow(buffer);
}

std::optional<Rect> Win32LockOs::WindowRect(WindowId window) {
    RECT rc;
    if (!::GetWindowRect(ToHwnd(window), &rc)) return std::nullopt;
    return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

bool Win32LockOs::IsMinimized(WindowId window) {
    return ::IsIconic(ToHwnd(window)) != FALSE;
}

bool Win32LockOs::WindowExists(WindowId window) {
    return ::IsWindow(ToHwnd(window)) != FALSE;
}

std::optional<Rect> Win32LockOs::CurrentClip() {
    // With no clip set the system reports the whole virtual screen.
    RECT rc;
    if (!::GetClipCursor(&rc)) return std::nullopt;
    return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

void Win32LockOs::Clip(const Rect& r) {
    const RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    IgnoreResult(::ClipCursor(&rc));
}

void Win32LockOs::Unclip() {
    // No rectangle: a monitor added later is free too.
    IgnoreResult(::ClipCursor(nullptr));
}

Rect Win32LockOs::DesktopRect() {
    // Every monitor, so that a release never strands the cursor on one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Rect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

namespace {
// The hooks' callback carries no context of its own; the process has one lock.
Win32LockOs* watcher = nullptr;
}  // namespace

Win32LockOs::~Win32LockOs() {
    StopWatching();
}

void Win32LockOs::StartWatching(WindowId window) {
    StopWatching();
    watched_ = ToHwnd(window);
    watcher = this;
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(watched_, &process);
    const auto hook = [this](DWORD first, DWORD last, DWORD inProcess, DWORD inThread) {
        // A hook that cannot be had is ignored: the tick still sees the change.
        if (HWINEVENTHOOK h =
                SetWinEventHook(first, last, nullptr, OnWinEvent, inProcess, inThread, WINEVENT_OUTOFCONTEXT)) {
            hooks_.push_back(h);
        }
    };
    hook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, 0, 0);
    if (thread == 0) return;  // gone already
    // Only the locked window's thread: every window of every program moves.
    hook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND, process, thread);
    hook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, process, thread);
    hook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, process, thread);
}

void Win32LockOs::StopWatching() {
    for (HWINEVENTHOOK h : hooks_) IgnoreResult(UnhookWinEvent(h));
    hooks_.clear();
    watched_ = nullptr;
    if (watcher == this) watcher = nullptr;
}

void CALLBACK Win32LockOs::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // Carets and the mouse cursor report location changes too; only windows count.
    if (watcher == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    LockEvent kind = LockEvent::ForegroundChanged;
    if (event != EVENT_SYSTEM_FOREGROUND) {
        if (hwnd != watcher->watched_) return;
        kind = event == EVENT_OBJECT_DESTROY ? LockEvent::WindowGone : LockEvent::WindowMoved;
    }
    // Handled in turn with the other messages, never inside whatever call
    // let this callback in.
    IgnoreResult(PostMessageW(watcher->eventWindow_, kLockEventMessage, static_cast<WPARAM>(kind),
                              reinterpret_cast<LPARAM>(hwnd)));
}

Atom Win32HotKeyOs::GlobalFindAtom(const std::string& name) {
    return ::GlobalFindAtomA(name.c_str());
}
Atom Win32HotKeyOs::GlobalAddAtom(const std::string& name) {
    return ::GlobalAddAtomA(name.c_str());
}
void Win32HotKeyOs::GlobalDeleteAtom(Atom atom) {
    IgnoreResult(::GlobalDeleteAtom(atom));
}

void Win32HotKeyOs::RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) {
    IgnoreResult(::RegisterHotKey(window_, static_cast<int>(id), modifiers, key));
}

void Win32HotKeyOs::UnregisterHotKey(std::uint32_t id) {
    IgnoreResult(::UnregisterHotKey(window_, static_cast<int>(id)));
}

std::string Win32KeyNames::SystemKeyName(std::uint8_t key) {
    const LONG lParam = static_cast<LONG>(MapVirtualKeyA(key, 0) << 16);
    if (lParam == 0) return {};
    char buffer[256] = {};
    if (GetKeyNameTextA(lParam, buffer, 256) <= 0) return {};
    return AnsiToUtf8(buffer);
}

bool Win32KeyNames::SameTextIgnoreCase(std::string_view a, std::string_view b) {
    // Key names and the settings file are ANSI; compare them in that form.
    const std::string ansiA = Utf8ToAnsi(a);
    const std::string ansiB = Utf8ToAnsi(b);
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, ansiA.data(), static_cast<int>(ansiA.size()),
                          ansiB.data(), static_cast<int>(ansiB.size())) == CSTR_EQUAL;
}

namespace {

constexpr const wchar_t* kMenuOwnerClass = L"QuorvelleMenuOwner";
constexpr UINT kCmdShowForm = 1;
constexpr UINT kCmdExit = 2;

NOTIFYICONDATAA ToRecord(const TrayData& data) {
    NOTIFYICONDATAA record{};
    // The first record form, as TrayData holds it: 88 bytes in a 32-bit
    // build, NOTIFYICONDATAA_V1_SIZE (104) in a 64-bit one, where the handles
    // are 8 bytes wide. The shell takes the first form from either.
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = ToHwnd(data.hWnd);
    record.uID = data.uID;
    record.uFlags = data.uFlags;
    record.uCallbackMessage = data.uCallbackMessage;
    record.hIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(data.hIcon));
    static_assert(sizeof(record.szTip) >= sizeof(data.szTip));
    std::memcpy(record.szTip, data.szTip, sizeof(data.szTip));
    return record;
}

}  // namespace

Win32Tray::Win32Tray(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = instance;
    wc.lpszClassName = kMenuOwnerClass;
    IgnoreResult(RegisterClassExW(&wc));
    // Never shown: it only receives the menu's commands.
    owner_ = CreateWindowExW(0, kMenuOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);

    menu_ = CreatePopupMenu();
    IgnoreResult(AppendMenuW(menu_, MF_STRING, kCmdShowForm, Widen(kMenuShowForm).c_str()));
    IgnoreResult(AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr));  // N3
    IgnoreResult(AppendMenuW(menu_, MF_STRING, kCmdExit, Widen(kMenuExit).c_str()));
}

Win32Tray::~Win32Tray() {
    IgnoreResult(DestroyMenu(menu_));
    IgnoreResult(DestroyWindow(owner_));
}

void Win32Tray::AddIcon(const TrayData& data) {
    NOTIFYICONDATAA record = ToRecord(data);
    IgnoreResult(Shell_NotifyIconA(NIM_ADD, &record));
}

void Win32Tray::DeleteIcon(const TrayData& data) {
    NOTIFYICONDATAA record = ToRecord(data);
    IgnoreResult(Shell_NotifyIconA(NIM_DELETE, &record));
}

Point Win32Tray::GetCursorPos() {
    POINT p{};
    IgnoreResult(::GetCursorPos(&p));
    return Point{p.x, p.y};
}

void Win32Tray::PopupMenu(Point at) {
    // No SetForegroundWindow first: the menu has always opened without
    // taking the foreground, and the chosen item arrives as a posted command.
    IgnoreResult(TrackPopupMenu(menu_, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.X, at.Y, 0, owner_, nullptr));
}

LRESULT CALLBACK Win32Tray::OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Tray*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        auto* self = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const UINT id = LOWORD(wParam);
        if (self && self->onCommand_ && (id == kCmdShowForm || id == kCmdExit)) {
            self->onCommand_(id == kCmdShowForm ? MenuCommand::ShowForm : MenuCommand::Exit);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace quorvelle::win32
