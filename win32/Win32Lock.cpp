#include "win32/Win32Lock.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <utility>

#include "win32/TextCodec.h"

namespace quorvelle::win32 {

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
    const KernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return "";
    wchar_t path[1024];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!::QueryFullProcessImageNameW(process.get(), 0, path, &size)) return "";
    return ProgramBaseName(Narrow(std::wstring_view(path, size)));
}

bool Win32Lock::IsMinimized(WindowId window) {
    return ::IsIconic(ToHwnd(window)) != FALSE;
}

bool Win32Lock::WindowExists(WindowId window) {
    return ::IsWindow(ToHwnd(window)) != FALSE;
}

bool Win32Lock::IsLockable(WindowId window) {
    const HWND hwnd = ToHwnd(window);
    if (hwnd == nullptr || hwnd == ::GetDesktopWindow() || hwnd == ::GetShellWindow()) return false;
    // Our own form, tray window and menus: locking them would trap the
    // cursor on the program that is meant to free it.
    DWORD process = 0;
    if (::GetWindowThreadProcessId(hwnd, &process) == 0 || process == ::GetCurrentProcessId()) return false;
    // The desktop behind the icons, the taskbars, any menu, the desktop
    // window Wine puts in front for a window not its own, and the tray
    // window Wine shows where the desktop has no tray of its own (in front
    // while a tray icon's menu is open).
    static constexpr const wchar_t* kNotPrograms[] = {L"Progman",
                                                      L"WorkerW",
                                                      L"Shell_TrayWnd",
                                                      L"Shell_SecondaryTrayWnd",
                                                      L"#32768",
                                                      L"#32769",
                                                      L"__winex11_standalone_tray"};
    wchar_t name[64] = {};
    if (::GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) == 0) return true;
    return std::none_of(std::begin(kNotPrograms), std::end(kNotPrograms),
                        [&name](const wchar_t* cls) { return std::wcscmp(name, cls) == 0; });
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

std::vector<Rect> Win32Lock::MonitorRects() {
    if (monitors_) return *monitors_;
    // Each monitor as the system lays them out: without a device context the
    // rectangle handed over is the monitor's own (rcMonitor).
    std::vector<Rect> monitors;
    const MONITORENUMPROC each = [](HMONITOR, HDC, LPRECT rc, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<Rect>*>(list)->push_back(Rect{rc->left, rc->top, rc->right, rc->bottom});
        return TRUE;
    };
    // A failed enumeration gives no list, which the lock reads as the
    // desktop alone, and is not kept: the next look asks again.
    if (!::EnumDisplayMonitors(nullptr, nullptr, each, reinterpret_cast<LPARAM>(&monitors))) return {};
    monitors_ = monitors;
    return monitors;
}

namespace {
// The hooks' callback carries no context of its own; the process has one lock.
Win32Lock* watcher = nullptr;
}  // namespace

Win32Lock::~Win32Lock() {
    StopWatching();
    foregroundHook_.reset();
    if (foregroundLook_ != 0) IgnoreResult(KillTimer(nullptr, foregroundLook_));
    StopFastLook();
    if (watcher == this) watcher = nullptr;
}

void Win32Lock::SetEventWindow(HWND window) {
    eventWindow_ = window;
    watcher = this;
    // A hook that cannot be had is ignored: a lock still sees the change on its tick.
    if (!foregroundHook_) {
        foregroundHook_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnWinEvent, 0,
                                              0, WINEVENT_OUTOFCONTEXT));
    }
    foreground_.Start(ToWindowId(::GetForegroundWindow()));
    PaceForegroundLook();
}

void Win32Lock::PaceForegroundLook() {
    if (eventWindow_ == nullptr) return;
    const ForegroundLook look = foreground_.Look();
    const bool running = look == ForegroundLook::Fast ? fastLook_ != nullptr : foregroundLook_ != 0;
    if (look == lookRunning_ && (running || look == ForegroundLook::None)) return;
    if (foregroundLook_ != 0) IgnoreResult(KillTimer(nullptr, foregroundLook_));
    foregroundLook_ = 0;
    StopFastLook();
    lookRunning_ = look;
    if (look == ForegroundLook::Fast) {
        // A thread of its own: a timer of 16 ms wakes the Wine server twice a
        // look, and our message loop with it. None to be had leaves the lock's
        // tick to follow the window in front.
        // From what is known: a change not reported yet is on its first look.
        fastLookSaw_ = ToHwnd(foreground_.InFront());
        stopFastLook_ = false;
        fastLook_.reset(CreateThread(nullptr, 0, RunFastLook, this, 0, nullptr));
    } else if (look == ForegroundLook::Slow) {
        // A thread timer: its callback runs from our own message loop. None to
        // be had leaves the hook alone to report, and the lock's tick to heal.
        foregroundLook_ = SetTimer(nullptr, 0, kSlowForegroundLookMs, OnForegroundLook);
    }
}

DWORD WINAPI Win32Lock::RunFastLook(void* param) {
    auto* lock = static_cast<Win32Lock*>(param);
    while (!lock->stopFastLook_) {
        // Sleep, not a wait on a handle: Wine sleeps without its server.
        Sleep(kFastForegroundLookMs);
        const HWND foreground = ::GetForegroundWindow();
        if (foreground == lock->fastLookSaw_) continue;
        lock->fastLookSaw_ = foreground;
        lock->ReportForeground(foreground);
    }
    return 0;
}

void Win32Lock::StopFastLook() {
    if (fastLook_ == nullptr) return;
    stopFastLook_ = true;
    // At most one look's sleep.
    IgnoreResult(WaitForSingleObject(fastLook_.get(), INFINITE));
    fastLook_.reset();
    // What it reported is what the watch takes to be in front.
    foreground_.Followed(ToWindowId(fastLookSaw_));
}

void CALLBACK Win32Lock::OnForegroundLook(HWND, UINT, UINT_PTR, DWORD) {
    if (watcher == nullptr) return;
    const HWND foreground = ::GetForegroundWindow();
    if (watcher->foreground_.Looked(ToWindowId(foreground))) watcher->ReportForeground(foreground);
    watcher->PaceForegroundLook();
}

void Win32Lock::ReportForeground(HWND window) {
    // Handled in turn with the other messages, never inside whatever call
    // let the report in.
    IgnoreResult(PostMessageW(eventWindow_, kLockEventMessage, static_cast<WPARAM>(LockEvent::ForegroundChanged),
                              reinterpret_cast<LPARAM>(window)));
}

void Win32Lock::SetProgramsListed(bool listed) {
    foreground_.SetProgramsListed(listed);
    PaceForegroundLook();
}

void Win32Lock::StartWatching(WindowId window) {
    StopWatching();
    watched_ = ToHwnd(window);
    foreground_.SetLocked(true);
    PaceForegroundLook();
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(watched_, &process);
    const auto hook = [this](DWORD first, DWORD last, DWORD inProcess, DWORD inThread) {
        // A hook that cannot be had is ignored: the tick still sees the change.
        if (WinEventHook h{
                SetWinEventHook(first, last, nullptr, OnWinEvent, inProcess, inThread, WINEVENT_OUTOFCONTEXT)}) {
            hooks_.push_back(std::move(h));
        }
    };
    if (thread == 0) return;  // gone already
    // Only the locked window's thread: every window of every program moves.
    hook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND, process, thread);
    hook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, process, thread);
    hook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, process, thread);
}

void Win32Lock::StopWatching() {
    hooks_.clear();
    watched_ = nullptr;
    foreground_.SetLocked(false);
    PaceForegroundLook();
}

void CALLBACK Win32Lock::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // Carets and the mouse cursor report location changes too; only windows count.
    if (watcher == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    if (event == EVENT_SYSTEM_FOREGROUND) {
        watcher->foreground_.Reported(ToWindowId(hwnd));
        watcher->PaceForegroundLook();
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

}  // namespace quorvelle::win32
