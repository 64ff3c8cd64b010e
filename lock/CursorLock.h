// The cursor lock: which window is locked, and the 100 ms tick that clips the
// cursor to it while it is in front and frees it when another window is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Geometry.h"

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
    // Confines the cursor to `r`.
    virtual void Clip(const Rect& r) = 0;
    // The whole desktop, every monitor: what a release frees the cursor to.
    virtual Rect DesktopRect() = 0;
};

// The controls of the form that the lock reads and writes.
class LockControls {
public:
    virtual ~LockControls() = default;
    virtual std::string TitleHeightText() = 0;                    // edtTH
    virtual std::string BorderWidthText() = 0;                    // edtBW
    virtual void SetLockCaption(const std::string& caption) = 0;  // lblLockCaption
    // Timer1; enabling throws Exception("Not enough timers available") when
    // the system has none to give.
    virtual void SetTimerEnabled(bool enabled) = 0;
};

class CursorLock {
public:
    static constexpr int kSettleCount = 10;  // flips on the 11th counted tick
    static constexpr const char* kNoWindowCaption = "无";

    CursorLock(LockOs& os, LockControls& controls) : os_(os), controls_(controls) {}

    void ToggleLock();
    void OnLockTick();
    // At exit: a lock in force is released (and a running timer stopped), so
    // the cursor is never left trapped in a window that may be gone.
    void ReleaseAtExit();

    WindowId LockedWnd() const { return LockedWnd_; }
    std::int32_t TitleHeightPx() const { return TitleHeightPx_; }
    std::int32_t BorderWidthPx() const { return BorderWidthPx_; }
    const Rect& ClipRect() const { return ClipRect_; }
    bool ClipSettled() const { return ClipSettled_; }
    std::int32_t ApplyTicks() const { return ApplyTicks_; }
    std::int32_t FreeTicks() const { return FreeTicks_; }
    bool TimerEnabled() const { return timerEnabled_; }

private:
    void Release();
    void SetTimer(bool enabled);

    LockOs& os_;
    LockControls& controls_;
    WindowId LockedWnd_ = 0;
    std::int32_t TitleHeightPx_ = 0;
    std::int32_t BorderWidthPx_ = 0;
    Rect ClipRect_;
    bool ClipSettled_ = false;
    std::int32_t ApplyTicks_ = 0;
    std::int32_t FreeTicks_ = 0;
    bool timerEnabled_ = false;
};

}  // namespace quorvelle
