// The cursor lock's system side on Win32: the window in front, window
// rectangles, the clip, and the hooks that report changes.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "lock/ForegroundLook.h"
#include "win32/Handles.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

// What the lock's hooks post to the form's window: wParam a LockEvent,
// lParam the window the event is about.
constexpr UINT kLockEventMessage = WM_APP + 1;

// The lock's system side: foreground changes and the locked window's moves,
// minimizing and end come from WinEvent hooks, out of context, so they arrive
// through our own message loop on the GUI thread. Foreground changes are
// watched all the time, locked or not: a listed program coming in front is
// locked by them. Where the foreground hook is silent (Wine 8 raises none of
// the events that could say what is in front), a look at the window in front
// takes its place, as fast and as long as ForegroundWatch says.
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
    // Kept from one display change to the next: Wine takes some 150 us to
    // list them, and the tick would ask ten times a second.
    std::vector<Rect> MonitorRects() override;
    void DisplayChanged() override { monitors_.reset(); }
    void StartWatching(WindowId window) override;
    void StopWatching() override;
    void SetProgramsListed(bool listed) override;

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                                    DWORD time);
    static void CALLBACK OnForegroundLook(HWND, UINT, UINT_PTR, DWORD);
    static DWORD WINAPI RunFastLook(void* lock);
    void StopFastLook();
    void ReportForeground(HWND window);
    // Runs the look the watch asks for now.
    void PaceForegroundLook();

    HWND eventWindow_ = nullptr;
    WinEventHook foregroundHook_;
    ForegroundWatch foreground_;
    UINT_PTR foregroundLook_ = 0;  // the slow look's timer
    // The fast look's thread, which sleeps between looks without waking the
    // Wine server and posts only what changed.
    KernelHandle fastLook_;
    std::atomic<bool> stopFastLook_{false};
    std::atomic<HWND> fastLookSaw_{nullptr};
    ForegroundLook lookRunning_ = ForegroundLook::None;
    HWND watched_ = nullptr;
    std::vector<WinEventHook> hooks_;
    std::optional<std::vector<Rect>> monitors_;
};

}  // namespace quorvelle::win32
