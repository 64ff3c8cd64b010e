// The cursor lock's system side on Win32: the window in front, window
// rectangles, the clip, and the hooks that report changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

// What the lock's hooks post to the form's window: wParam a LockEvent,
// lParam the window the event is about.
constexpr UINT kLockEventMessage = WM_APP + 1;

// The lock's system side: foreground changes and the locked window's moves,
// minimizing and end come from WinEvent hooks, out of context, so they arrive
// through our own message loop on the GUI thread. Foreground changes are
// watched all the time, locked or not: a listed program coming in front is
// locked by them; a slow look at the window in front backs the hook up. Where
// the look finds a change the hook never reported (Wine sends no foreground
// events), it looks every 16 ms while a lock is in force, so that the clip
// follows the locked window's return at once.
class Win32Lock final : public LockOs, public ProgramOs {
public:
    Win32Lock() = default;
    ~Win32Lock() override;
    Win32Lock(const Win32Lock&) = delete;
    Win32Lock& operator=(const Win32Lock&) = delete;

    // Where the events go, as kLockEventMessage; foreground changes are
    // reported from here on.
    void SetEventWindow(HWND window);

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    std::optional<Rect> ClientRect(WindowId window) override;
    std::optional<Rect> MonitorRect(WindowId window) override;
    std::string ProgramOf(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    bool IsLockable(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    Rect Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                                    DWORD time);
    static void CALLBACK OnForegroundLook(HWND, UINT, UINT_PTR, DWORD);
    void ReportForeground(HWND window);
    // The look's pace for what is known now: fast only where the hook is
    // silent and a lock is in force.
    void PaceForegroundLook();

    HWND eventWindow_ = nullptr;
    HWINEVENTHOOK foregroundHook_ = nullptr;
    UINT_PTR foregroundLook_ = 0;
    UINT foregroundLookMs_ = 0;
    // The last change the look found before the hook reported it; the hook
    // is taken as silent once one stays unreported for a whole look.
    HWND unconfirmed_ = nullptr;
    bool hookSilent_ = false;
    HWND lastForeground_ = nullptr;  // as last reported
    HWND watched_ = nullptr;
    std::vector<HWINEVENTHOOK> hooks_;
};

}  // namespace quorvelle::win32
