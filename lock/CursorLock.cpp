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

// Negative insets enlarge the rectangle; it is passed as computed.
Rect Shrink(const Rect& r, std::int32_t titleHeight, std::int32_t borderWidth) {
    return Rect{Add(r.Left, borderWidth), Add(r.Top, Add(borderWidth, titleHeight)), Sub(r.Right, borderWidth),
                Sub(r.Bottom, borderWidth)};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

}  // namespace

std::optional<Rect> CursorLock::ClipInForce() const {
    if (!applied_) return std::nullopt;
    return applied_->Held;
}

void CursorLock::SetTimer(bool enabled) {
    controls_.SetTimerEnabled(enabled);  // may throw when no timer can be had
    timerEnabled_ = enabled;
}

void CursorLock::ToggleLock() {
    if (lockedWindow_ != 0) {
        EndLock();
        return;
    }
    titleHeight_ = StrToInt(controls_.TitleHeightText());
    borderWidth_ = StrToInt(controls_.BorderWidthText());
    const WindowId window = os_.ForegroundWindow();
    if (window == 0) return;  // nothing in front to lock
    lockedWindow_ = window;
    windowClip_.reset();
    controls_.SetLockCaption(os_.WindowTitle(window));
    os_.StartWatching(window);
    Update(window, Check::InForce);
    // Last: without a timer the lock still follows events, only unhealed.
    SetTimer(true);
}

void CursorLock::EndLock() {
    controls_.SetLockCaption(kNoWindowCaption);
    lockedWindow_ = 0;
    windowClip_.reset();
    os_.StopWatching();
    SetTimer(false);
    Free();
}

void CursorLock::OnLockTick() {
    if (lockedWindow_ == 0) return;
    const WindowId foreground = os_.ForegroundWindow();
    // A window in front exists; one behind may have ended unseen.
    if (foreground != lockedWindow_ && !os_.WindowExists(lockedWindow_)) {
        EndLock();
        return;
    }
    Update(foreground, Check::InForce);
}

void CursorLock::ForegroundChanged(WindowId window) {
    if (lockedWindow_ == 0) return;
    Update(window, Check::Changes);
}

void CursorLock::WindowMoved(WindowId window) {
    if (lockedWindow_ == 0 || window != lockedWindow_) return;
    Update(os_.ForegroundWindow(), Check::Changes);
}

void CursorLock::WindowGone(WindowId window) {
    if (lockedWindow_ == 0 || window != lockedWindow_) return;
    EndLock();
}

void CursorLock::DisplayChanged() {
    if (lockedWindow_ == 0) return;
    // The same rectangle may now lie differently on the desktop.
    Update(os_.ForegroundWindow(), Check::Reapply);
}

void CursorLock::OnLockEvent(LockEvent event, WindowId window) {
    switch (event) {
        case LockEvent::ForegroundChanged:
            ForegroundChanged(window);
            break;
        case LockEvent::WindowMoved:
            WindowMoved(window);
            break;
        case LockEvent::WindowGone:
            WindowGone(window);
            break;
        case LockEvent::DisplayChanged:
            DisplayChanged();
            break;
    }
}

void CursorLock::ReleaseAtExit() {
    if (lockedWindow_ != 0) EndLock();
}

void CursorLock::Update(WindowId foreground, Check check) {
    if (foreground != lockedWindow_ || os_.IsMinimized(lockedWindow_)) {
        Free();
        return;
    }
    if (auto r = os_.WindowRect(lockedWindow_)) windowClip_ = Shrink(*r, titleHeight_, borderWidth_);
    // A failed read applies nothing new: the last good clip stands, and with
    // none there is nothing to apply.
    if (!windowClip_) return;
    Confine(*windowClip_, check);
}

void CursorLock::Confine(const Rect& clip, Check check) {
    const bool same = applied_ && applied_->Requested == clip;
    if (same && check == Check::Changes) return;
    const std::optional<Rect> current = os_.CurrentClip();
    if (same && check == Check::InForce && (!current || current == applied_->Held)) return;
    if (current && (!applied_ || current != applied_->Held) && Inside(*current, clip) &&
        *current != os_.DesktopRect()) {
        // The window holds the cursor tighter itself, as games clip to their
        // client area: never fight that clip, and never release it as ours.
        applied_.reset();
        return;
    }
    applied_ = Applied{clip, os_.Clip(clip)};
}

void CursorLock::Free() {
    if (!applied_) return;
    const std::optional<Rect> current = os_.CurrentClip();
    // Only our own clip is released; a clip another program set since stays.
    // A lost clip of ours (nothing holds the cursor) is released all the
    // same, so nothing of ours is left behind.
    if (!current || current == applied_->Held || *current == os_.DesktopRect()) os_.Unclip();
    applied_.reset();
}

}  // namespace quorvelle
