// The cursor lock: which window is locked, and what clip should be in force
// for it at every moment. Events (foreground changed, the window moved, gone,
// the display changed) move it at once; the platform's tick (100 ms on
// Windows, a second on X11) heals what the events missed or what others
// undid. The system's clip changes only when what should be in force changes
// or was lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Geometry.h"
#include "lock/ClipMode.h"

namespace quorvelle {

// What the lock asks of the system.
class LockOs {
public:
    virtual ~LockOs() = default;
    virtual WindowId ForegroundWindow() = 0;
    // The title as shown to the user (UTF-8), at most 254 characters as the
    // system counts them (UTF-16 units on Windows, bytes on X11, never cut
    // inside a character).
    virtual std::string WindowTitle(WindowId window) = 0;
    // The outer rectangle; nullopt when it cannot be read.
    virtual std::optional<Rect> WindowRect(WindowId window) = 0;
    // The client area in screen pixels, frame and title bar left out.
    virtual std::optional<Rect> ClientRect(WindowId window) = 0;
    // The whole monitor that holds most of the window.
    virtual std::optional<Rect> MonitorRect(WindowId window) = 0;
    virtual bool IsMinimized(WindowId window) = 0;
    virtual bool WindowExists(WindowId window) = 0;
    // False where nothing can hold the cursor on this desktop (a Wayland
    // session with no backend that confines the real pointer): no lock is
    // then taken, since one would be shown in force with the cursor free.
    virtual bool HoldsCursor() { return true; }
    // False for what is no program's window to lock: the desktop, a taskbar,
    // dock or panel, and our own windows and menus.
    virtual bool IsLockable(WindowId /*window*/) { return true; }
    // The rectangle the cursor is held to now, whoever set it; the whole
    // desktop when nothing holds it; nullopt where the system cannot say.
    virtual std::optional<Rect> CurrentClip() = 0;
    // Confines the cursor to `r`; returns the clip as the system now holds
    // it, as CurrentClip will report it: `r`'s part on the desktop when the
    // system took it, anything else (the whole desktop) when it did not.
    virtual Rect Clip(const Rect& r) = 0;
    // Frees the cursor on the whole desktop.
    virtual void Unclip() = 0;
    // The whole desktop, every monitor, as it is now.
    virtual Rect DesktopRect() = 0;
    // Each monitor's rectangle, as they are now. The cursor is always on one
    // of them, never in a gap between them (monitors of different sizes, one
    // of three unplugged), so a clip there would pin it to the nearest edge.
    // By default the desktop is one monitor; an empty list reads the same.
    virtual std::vector<Rect> MonitorRects() { return {DesktopRect()}; }
    // Told of each display change the platform reported, locked or not,
    // before the lock looks again: what was kept of the monitors is stale.
    virtual void DisplayChanged() {}
    // From here on the platform reports the window's moves, changes of
    // state and its end as events; one window at a time.
    virtual void StartWatching(WindowId window) = 0;
    virtual void StopWatching() = 0;
};

// The lock's tick, which heals a lost clip; its period is the platform's.
class LockTick {
public:
    virtual ~LockTick() = default;
    // Enabling fails with Error("Not enough timers available") when the
    // system has none to give; disabling never fails.
    [[nodiscard]] virtual Failure SetEnabled(bool enabled) = 0;
};

// What the platforms report; the window is the one the event is about (the
// new foreground window for ForegroundChanged, unused for DisplayChanged).
enum class LockEvent { ForegroundChanged, WindowMoved, WindowGone, DisplayChanged };

// How a lock came to its end.
enum class LockEnd {
    ByUser,      // Ctrl+L, or whatever else toggles it
    WindowGone,  // the locked window closed
    AtExit,
};

// Told when a lock starts and ends, whatever started or ended it: a lock
// can end by itself when its window closes.
class LockListener {
public:
    virtual ~LockListener() = default;
    virtual void LockStarted(WindowId window, const std::string& title) = 0;
    virtual void LockEnded(WindowId window, LockEnd how) = 0;
    // No lock was taken on `window`: the insets leave nothing of it to hold
    // the cursor in.
    virtual void InsetsTooLarge(WindowId /*window*/) {}
    // No lock was taken: nothing can hold the cursor on this desktop.
    virtual void CannotHoldCursor() {}
};

// What an attempt to take or end a lock came to.
enum class LockOutcome {
    Locked,            // a lock is in force now
    Unlocked,          // the lock in force ended
    NoWindow,          // nothing lockable in front
    InsetsTooLarge,    // the insets leave nothing of the window
    CannotHoldCursor,  // nothing can hold the cursor on this desktop
    Refused,           // not asked now: the program waits on the user (a box is open)
    InvalidInset,      // an inset text is no number: no lock, and the failure says which
};

// What an attempt came to, and what failed on the way: an inset that is no
// number takes no lock; a lock without its timer is in force all the same.
struct LockAttempt {
    LockOutcome Outcome = LockOutcome::Unlocked;
    Failure Failed;
};

// An inset as its edit holds it, read once when the text changes: its value,
// or none with the text kept for the error a lock then reports.
struct Inset {
    std::string Text;
    std::optional<std::int32_t> Value;
};
Inset ReadInset(std::string Text);

class CursorLock {
public:
    CursorLock(LockOs& os, LockTick& tick) : os_(os), tick_(tick) {}

    // The insets the next lock in the window mode takes.
    void SetInsets(Inset titleHeight, Inset borderWidth);

    // Takes a lock on the window in front with the chosen mode, or ends the
    // lock in force. What cannot be locked (no window, the desktop, a panel,
    // our own windows; see LockOs::IsLockable) takes no lock, and neither do
    // insets that leave no area of the window (the listener is told). An
    // inset that is no number fails with Error("'<text>' is not a valid
    // integer value") and takes no lock; a timer refused fails with the
    // tick's error, the lock in force all the same.
    LockAttempt ToggleLock();
    // Takes a lock on `window`, the one in front, as ToggleLock would take
    // it but in `mode`; with a lock in force or no window, nothing.
    LockAttempt LockWindow(WindowId window, ClipMode mode);
    // The safety net: reads everything again and heals a lost clip.
    void OnLockTick();

    void ForegroundChanged(WindowId window);
    void WindowMoved(WindowId window);
    void WindowGone(WindowId window);
    void DisplayChanged();
    void OnLockEvent(LockEvent event, WindowId window);

    // The key that holds the cursor free went down (true) or up (false).
    // While it is held the lock in force keeps its window but frees the
    // cursor; let go, the clip is back at once if the window is in front. It
    // never takes or ends a lock, and with none in force does nothing.
    void SetHeldFree(bool held);
    bool HeldFree() const { return heldFree_; }

    // At exit: a lock in force ends, so the cursor is never left trapped in
    // a window that may be gone.
    void ReleaseAtExit();

    void SetListener(LockListener* listener) { listener_ = listener; }
    // The mode the next lock taken by the hot key uses.
    void SetClipMode(ClipMode mode) { chosenMode_ = mode; }
    ClipMode ChosenClipMode() const { return chosenMode_; }
    // The mode of the lock in force, taken with it.
    ClipMode LockedMode() const { return lockedMode_; }

    WindowId LockedWindow() const { return lockedWindow_; }
    std::int32_t TitleHeight() const { return titleHeight_; }
    std::int32_t BorderWidth() const { return borderWidth_; }
    bool TimerEnabled() const { return timerEnabled_; }
    // The clip of ours believed in force; nullopt when none is.
    std::optional<Rect> ClipInForce() const;

private:
    // How far an update looks: a tick or a display change also checks that
    // the clip we set still holds.
    enum class Check { Changes, InForce, Reapply };

    // `window` 0: the one in front.
    LockAttempt Take(WindowId window, ClipMode mode);
    void EndLock(LockEnd how);
    std::optional<Rect> ReadClip();
    void Update(WindowId foreground, Check check);
    void Confine(const Rect& clip, Check check);
    void ReleaseOurClip();
    Failure SetTimer(bool enabled);

    LockOs& os_;
    LockTick& tick_;
    LockListener* listener_ = nullptr;
    Inset titleHeightInset_{"20", 20};
    Inset borderWidthInset_{"3", 3};
    ClipMode chosenMode_ = ClipMode::Window;
    ClipMode lockedMode_ = ClipMode::Window;
    WindowId lockedWindow_ = 0;
    std::int32_t titleHeight_ = 0;
    std::int32_t borderWidth_ = 0;
    bool timerEnabled_ = false;
    // The free key is held while this lock is in force; it ends with the lock.
    bool heldFree_ = false;
    // The last clip the locked window's geometry gave, kept for a failed read.
    std::optional<Rect> windowClip_;
    // The clip we set: as asked for, and as the system read back after it.
    // Holds only when that read-back is the requested clip's part on the
    // desktop; a clip the system refused is retried on the next tick.
    struct Applied {
        Rect Requested;
        Rect Held;
        bool Holds = false;
    };
    std::optional<Applied> applied_;
};

}  // namespace quorvelle
