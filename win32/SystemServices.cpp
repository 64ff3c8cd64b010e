#include "win32/SystemServices.h"

#include <algorithm>
#include <iterator>

#include "form/MainForm.h"
#include "win32/Resource.h"
#include "win32/TextCodec.h"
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
        path.resize(path.size() * 2);
    }
}

namespace {

// What the lock label has always shown of a title.
constexpr std::size_t kMaxTitleUnits = 254;

}  // namespace

WindowId Win32Lock::ForegroundWindow() {
    return ToWindowId(::GetForegroundWindow());
}

std::string Win32Lock::WindowTitle(WindowId window) {
    // Read wide so that a title shows right whatever the ANSI code page;
    // 255 lets through at most 254 characters, as the lock label always had.
    wchar_t buffer[256] = {};
    IgnoreResult(::GetWindowTextW(ToHwnd(window), buffer, 256));
    return Narrow(CutUtf16(buffer, kMaxTitleUnits));
}

std::optional<Rect> Win32Lock::WindowRect(WindowId window) {
    RECT rc;
    if (!::GetWindowRect(ToHwnd(window), &rc)) return std::nullopt;
    return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

std::optional<Rect> Win32Lock::ClientRect(WindowId window) {
    // Both corners through ClientToScreen: the process is per-monitor DPI
    // aware, so this is the client area in the screen's own pixels, as the
    // clip takes them, whatever the window's own awareness.
    const HWND hwnd = ToHwnd(window);
    RECT rc;
    if (!::GetClientRect(hwnd, &rc)) return std::nullopt;
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    if (!::ClientToScreen(hwnd, &corners[0]) || !::ClientToScreen(hwnd, &corners[1])) return std::nullopt;
    // A right-to-left window mirrors its client area: left and right swap.
    return Rect{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

std::optional<Rect> Win32Lock::MonitorRect(WindowId window) {
    // The monitor with the largest part of the window, else the nearest.
    const HMONITOR monitor = ::MonitorFromWindow(ToHwnd(window), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) return std::nullopt;
    return Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}

std::string Win32Lock::ProgramOf(WindowId window) {
    DWORD processId = 0;
    if (::GetWindowThreadProcessId(ToHwnd(window), &processId) == 0 || processId == 0) return "";
    // The least access that names the image; an elevated or another user's
    // process refuses even that, and is then simply not matched.
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return "";
    wchar_t path[1024];
    DWORD size = static_cast<DWORD>(std::size(path));
    const bool named = ::QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
    IgnoreResult(::CloseHandle(process));
    if (!named) return "";
    return ProgramBaseName(Narrow(std::wstring_view(path, size)));
}

bool Win32Lock::IsMinimized(WindowId window) {
    return ::IsIconic(ToHwnd(window)) != FALSE;
}

bool Win32Lock::WindowExists(WindowId window) {
    return ::IsWindow(ToHwnd(window)) != FALSE;
}

std::optional<Rect> Win32Lock::CurrentClip() {
    // With no clip set the system reports the whole virtual screen.
    RECT rc;
    if (!::GetClipCursor(&rc)) return std::nullopt;
    return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

Rect Win32Lock::Clip(const Rect& r) {
    const RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    IgnoreResult(::ClipCursor(&rc));
    // The system keeps the part on the screen; read back as it holds it.
    return CurrentClip().value_or(r);
}

void Win32Lock::Unclip() {
    // No rectangle: a monitor added later is free too.
    IgnoreResult(::ClipCursor(nullptr));
}

Rect Win32Lock::DesktopRect() {
    // Every monitor, so that a release never strands the cursor on one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Rect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

namespace {
// The hooks' callback carries no context of its own; the process has one lock.
Win32Lock* watcher = nullptr;
// How often the window in front is looked at besides the hook: a listed
// program is locked at most this late where no foreground event comes.
constexpr UINT kForegroundLookMs = 250;
}  // namespace

Win32Lock::~Win32Lock() {
    StopWatching();
    if (foregroundHook_ != nullptr) IgnoreResult(UnhookWinEvent(foregroundHook_));
    if (foregroundLook_ != 0) IgnoreResult(KillTimer(nullptr, foregroundLook_));
    if (watcher == this) watcher = nullptr;
}

void Win32Lock::SetEventWindow(HWND window) {
    eventWindow_ = window;
    watcher = this;
    // A hook that cannot be had is ignored: a lock still sees the change on its tick.
    if (foregroundHook_ == nullptr) {
        foregroundHook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnWinEvent, 0, 0,
                                          WINEVENT_OUTOFCONTEXT);
    }
    lastForeground_ = ::GetForegroundWindow();
    // A thread timer: its callback runs from our own message loop. None to be
    // had leaves the hook alone to report.
    if (foregroundLook_ == 0) foregroundLook_ = SetTimer(nullptr, 0, kForegroundLookMs, OnForegroundLook);
}

void CALLBACK Win32Lock::OnForegroundLook(HWND, UINT, UINT_PTR, DWORD) {
    if (watcher == nullptr) return;
    const HWND foreground = ::GetForegroundWindow();
    if (foreground != watcher->lastForeground_) watcher->ReportForeground(foreground);
}

void Win32Lock::ReportForeground(HWND window) {
    lastForeground_ = window;
    // Handled in turn with the other messages, never inside whatever call
    // let the report in.
    IgnoreResult(PostMessageW(eventWindow_, kLockEventMessage, static_cast<WPARAM>(LockEvent::ForegroundChanged),
                              reinterpret_cast<LPARAM>(window)));
}

void Win32Lock::StartWatching(WindowId window) {
    StopWatching();
    watched_ = ToHwnd(window);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(watched_, &process);
    const auto hook = [this](DWORD first, DWORD last, DWORD inProcess, DWORD inThread) {
        // A hook that cannot be had is ignored: the tick still sees the change.
        if (HWINEVENTHOOK h =
                SetWinEventHook(first, last, nullptr, OnWinEvent, inProcess, inThread, WINEVENT_OUTOFCONTEXT)) {
            hooks_.push_back(h);
        }
    };
    if (thread == 0) return;  // gone already
    // Only the locked window's thread: every window of every program moves.
    hook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND, process, thread);
    hook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, process, thread);
    hook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, process, thread);
}

void Win32Lock::StopWatching() {
    for (HWINEVENTHOOK h : hooks_) IgnoreResult(UnhookWinEvent(h));
    hooks_.clear();
    watched_ = nullptr;
}

void CALLBACK Win32Lock::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // Carets and the mouse cursor report location changes too; only windows count.
    if (watcher == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    if (event == EVENT_SYSTEM_FOREGROUND) {
        watcher->ReportForeground(hwnd);
        return;
    }
    if (hwnd == nullptr || hwnd != watcher->watched_) return;
    const LockEvent kind = event == EVENT_OBJECT_DESTROY ? LockEvent::WindowGone : LockEvent::WindowMoved;
    // Handled in turn with the other messages, never inside whatever call
    // let this callback in.
    IgnoreResult(PostMessageW(watcher->eventWindow_, kLockEventMessage, static_cast<WPARAM>(kind),
                              reinterpret_cast<LPARAM>(hwnd)));
}

bool Win32HotKeys::Register(HotKeySlot slot, HotKeyCode code) {
    Held& held = HeldOf(slot);
    // An atom of this name means an earlier registration may be in force.
    // When another program owns the name and we hold nothing, this releases
    // nothing and registration goes on.
    if (GlobalFindAtomW(held.AtomName) != 0) Unregister(slot);
    held.Atom = GlobalAddAtomW(held.AtomName);
    const SplitCode split = SplitHotKeyCode(code);
    UINT modifiers = 0;
    if (split.Modifiers.Shift) modifiers |= MOD_SHIFT;
    if (split.Modifiers.Ctrl) modifiers |= MOD_CONTROL;
    if (split.Modifiers.Alt) modifiers |= MOD_ALT;
    if (RegisterHotKey(window_, held.Atom, modifiers, split.Key)) {
        held.Key = static_cast<std::uint8_t>(split.Key);
        return true;
    }
    // Refused: nothing of ours stays behind.
    IgnoreResult(GlobalDeleteAtom(held.Atom));
    held.Atom = 0;
    return false;
}

void Win32HotKeys::Unregister(HotKeySlot slot) {
    Held& held = HeldOf(slot);
    if (held.Atom == 0) return;
    IgnoreResult(UnregisterHotKey(window_, held.Atom));
    IgnoreResult(GlobalDeleteAtom(held.Atom));
    held.Atom = 0;
    held.Key = 0;
}

std::optional<HotKeySlot> Win32HotKeys::SlotOf(WPARAM id) const {
    if (id == 0) return std::nullopt;
    if (id == show_.Atom) return HotKeySlot::Show;
    if (id == lock_.Atom) return HotKeySlot::Lock;
    if (id == free_.Atom) return HotKeySlot::Free;
    return std::nullopt;
}

std::uint8_t Win32HotKeys::KeyOf(HotKeySlot slot) const {
    const Held& held = slot == HotKeySlot::Show ? show_ : slot == HotKeySlot::Lock ? lock_ : free_;
    return held.Atom != 0 ? held.Key : 0;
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
constexpr UINT kNoticeMilliseconds = 10000;

// A menu of the system's own from the core's items; an item's command
// identifier is its id. Destroying the menu destroys its submenus with it.
HMENU BuildMenu(const TrayMenu& items) {
    HMENU menu = CreatePopupMenu();
    for (const TrayMenuItem& item : items) {
        using Kind = TrayMenuItem::Kind;
        std::wstring text = Widen(item.Text);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        if (item.Type == Kind::Separator) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else if (item.Type == Kind::Submenu) {
            info.fMask = MIIM_STRING | MIIM_SUBMENU;
            info.hSubMenu = BuildMenu(item.Items);
            info.dwTypeData = text.data();
        } else {
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
            info.fType = MFT_STRING | (item.Type == Kind::Radio ? MFT_RADIOCHECK : 0);
            info.fState = item.Checked ? MFS_CHECKED : MFS_UNCHECKED;
            info.wID = static_cast<UINT>(item.Id);
            info.dwTypeData = text.data();
        }
        IgnoreResult(InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info));
    }
    return menu;
}

}  // namespace

std::optional<TrayClick> Win32Tray::ClickOf(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) return TrayClick::Left;
    if (mouseMessage == WM_RBUTTONUP) return TrayClick::Right;
    return std::nullopt;  // other mouse messages do nothing
}

Win32Tray::Win32Tray(HINSTANCE instance, HICON icon)
    : icon_(icon),
      lockedIcon_(static_cast<HICON>(
          LoadImageW(instance, MAKEINTRESOURCEW(IDI_LOCKEDICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))) {
    // Without its own picture the lock still shows in the tip.
    if (lockedIcon_ == nullptr) lockedIcon_ = icon_;
    // Never shown: it only receives the menu's commands.
    IgnoreResult(Create(instance, WindowClass{kMenuOwnerClass}, 0, L"", WS_POPUP, 0, 0, 0, 0, nullptr));
}

Win32Tray::~Win32Tray() {
    Destroy();
}

NOTIFYICONDATAW Win32Tray::Record() const {
    NOTIFYICONDATAW record{};
    // The second record form (Windows 2000 on): a tip of 127 units and balloons.
    record.cbSize = NOTIFYICONDATAW_V2_SIZE;
    record.hWnd = window_;
    record.uID = 0;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kCallbackMessage;
    record.hIcon = kind_ == TrayIconKind::Locked ? lockedIcon_ : icon_;
    const std::wstring wide = TipText(tip_);
    wide.copy(record.szTip, wide.size());
    return record;
}

std::wstring Win32Tray::TipText(const std::string& tip) {
    return CutUtf16(Widen(tip), std::size(NOTIFYICONDATAW{}.szTip) - 1);
}

void Win32Tray::ShowIcon(const std::string& tip, TrayIconKind kind) {
    tip_ = tip;
    kind_ = kind;
    NOTIFYICONDATAW record = Record();
    // A modify fails when the shell lost the icon (it restarted): add it anew.
    if (added_ && Shell_NotifyIconW(NIM_MODIFY, &record)) return;
    added_ = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
}

void Win32Tray::RemoveIcon() {
    NOTIFYICONDATAW record = Record();
    IgnoreResult(Shell_NotifyIconW(NIM_DELETE, &record));
    added_ = false;
}

void Win32Tray::ShowNotice(const std::string& title, const std::string& text) {
    if (!added_) return;  // no icon, no balloon: the program carries on
    NOTIFYICONDATAW record = Record();
    record.uFlags |= NIF_INFO;
    record.dwInfoFlags = NIIF_WARNING;
    record.uTimeout = kNoticeMilliseconds;  // ignored since Vista, which takes the user's setting
    const std::wstring wideText = CutUtf16(Widen(text), std::size(record.szInfo) - 1);
    wideText.copy(record.szInfo, wideText.size());
    const std::wstring wideTitle = CutUtf16(Widen(title), std::size(record.szInfoTitle) - 1);
    wideTitle.copy(record.szInfoTitle, wideTitle.size());
    IgnoreResult(Shell_NotifyIconW(NIM_MODIFY, &record));
}

Point Win32Tray::CursorPos() {
    POINT p{};
    IgnoreResult(::GetCursorPos(&p));
    return Point{p.x, p.y};
}

void Win32Tray::PopupMenu(Point at, const TrayMenu& menu) {
    HMENU popup = BuildMenu(menu);
    // No SetForegroundWindow first: the menu has always opened without
    // taking the foreground, and the chosen item arrives as a posted command,
    // after the menu has closed and gone.
    IgnoreResult(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.X, at.Y, 0, hwnd_, nullptr));
    IgnoreResult(DestroyMenu(popup));
}

LRESULT Win32Tray::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        // The core takes only ids of the menu it last opened.
        if (onMenuItem_) onMenuItem_(static_cast<TrayMenuId>(LOWORD(wParam)));
        return 0;
    }
    return Window::OnMessage(msg, wParam, lParam);
}

}  // namespace quorvelle::win32
