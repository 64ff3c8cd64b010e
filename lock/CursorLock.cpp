#include "lock/CursorLock.h"

#include "lock/StrToInt.h"

namespace quorvelle {

namespace {

// Rectangle arithmetic wraps as the 32-bit record always did; extreme insets
// must not be undefined behaviour.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

void CursorLock::SetTimer(bool enabled) {
    controls_.SetTimerEnabled(enabled);  // may throw when no timer can be had
    timerEnabled_ = enabled;
}

void CursorLock::Release() {
    controls_.SetLockCaption(kNoWindowCaption);
    LockedWnd_ = 0;
    SetTimer(false);
    ClipRect_ = os_.DesktopRect();
    os_.Clip(ClipRect_);
}

void CursorLock::ToggleLock() {
    ClipSettled_ = false;  // on both branches, and also when a step below throws
    if (LockedWnd_ != 0) {
        Release();
        return;
    }
    TitleHeightPx_ = StrToInt(controls_.TitleHeightText());
    BorderWidthPx_ = StrToInt(controls_.BorderWidthText());
    LockedWnd_ = os_.ForegroundWindow();
    controls_.SetLockCaption(os_.WindowTitle(LockedWnd_));
    SetTimer(true);
    // No clip yet: the first one comes with the first tick.
}

void CursorLock::OnLockTick() {
    // A lock taken with no window in front records none; there is nothing to
    // follow, and no stale rectangle to shrink again.
    if (LockedWnd_ == 0) return;
    const WindowId fg = os_.ForegroundWindow();
    if (fg == LockedWnd_) {
        if (ClipSettled_) return;
        if (auto r = os_.WindowRect(LockedWnd_)) ClipRect_ = *r;  // a failed read keeps the old rectangle
        // Negative insets enlarge the rectangle; it is passed as computed.
        ClipRect_.Left = Add(ClipRect_.Left, BorderWidthPx_);
        ClipRect_.Top = Add(ClipRect_.Top, Add(BorderWidthPx_, TitleHeightPx_));
        ClipRect_.Right = Sub(ClipRect_.Right, BorderWidthPx_);
        ClipRect_.Bottom = Sub(ClipRect_.Bottom, BorderWidthPx_);
        os_.Clip(ClipRect_);
        ++ApplyTicks_;
        FreeTicks_ = 0;
        if (ApplyTicks_ > kSettleCount) {
            ClipSettled_ = true;
            ApplyTicks_ = 0;
        }
    } else {
        if (!ClipSettled_) return;
        ClipRect_ = os_.DesktopRect();
        os_.Clip(ClipRect_);
        ++FreeTicks_;
        ApplyTicks_ = 0;
        if (FreeTicks_ > kSettleCount) {
            ClipSettled_ = false;
            FreeTicks_ = 0;
        }
    }
}

void CursorLock::ReleaseAtExit() {
    if (LockedWnd_ != 0) {
        Release();
    } else if (timerEnabled_) {
        SetTimer(false);
    }
}

}  // namespace quorvelle
