#include "lock/CursorLock.h"

#include "lock/ParseInset.h"

namespace quorvelle {

namespace {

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
        EndLock(LockEnd::ByUser);
        return;
    }
    Take(0, chosenMode_);
}

void CursorLock::LockWindow(WindowId window, ClipMode mode) {
    if (lockedWindow_ != 0 || window == 0) return;
    Take(window, mode);
}

void CursorLock::Take(WindowId window, ClipMode mode) {
    // Only the window's own rectangle is shrunk by the insets; the other
    // modes take none, so a bad inset text cannot stop them.
    if (mode == ClipMode::Window) {
        titleHeight_ = ParseInset(controls_.TitleHeightText());
        borderWidth_ = ParseInset(controls_.BorderWidthText());
    }
    if (window == 0) window = os_.ForegroundWindow();
    if (window == 0) return;  // nothing in front to lock
    lockedWindow_ = window;
    lockedMode_ = mode;
    windowClip_.reset();
    const std::string title = os_.WindowTitle(window);
    controls_.SetLockCaption(title);
    os_.StartWatching(window);
    Update(window, Check::InForce);
    // Told before the timer, which may fail: the lock is in force all the same.
    if (listener_ != nullptr) listener_->LockStarted(window, title);
    // Last: without a timer the lock still follows events, only unhealed.
    SetTimer(true);
}

void CursorLock::EndLock(LockEnd how) {
    const WindowId window = lockedWindow_;
    controls_.SetLockCaption(kNoWindowCaption);
    lockedWindow_ = 0;
    heldFree_ = false;
    windowClip_.reset();
    os_.StopWatching();
    SetTimer(false);
    ReleaseOurClip();
    if (listener_ != nullptr) listener_->LockEnded(window, how);
}

void CursorLock::OnLockTick() {
    if (lockedWindow_ == 0) return;
    const WindowId foreground = os_.ForegroundWindow();
    // A window in front exists; one behind may have ended unseen.
    if (foreground != lockedWindow_ && !os_.WindowExists(lockedWindow_)) {
        EndLock(LockEnd::WindowGone);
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
    EndLock(LockEnd::WindowGone);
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

void CursorLock::SetHeldFree(bool held) {
    if (lockedWindow_ == 0 || held == heldFree_) return;
    heldFree_ = held;
    if (held) {
        ReleaseOurClip();
    } else {
        Update(os_.ForegroundWindow(), Check::InForce);
    }
}

void CursorLock::ReleaseAtExit() {
    if (lockedWindow_ != 0) EndLock(LockEnd::AtExit);
}

void CursorLock::Update(WindowId foreground, Check check) {
    if (heldFree_ || foreground != lockedWindow_ || os_.IsMinimized(lockedWindow_)) {
        ReleaseOurClip();
        return;
    }
    if (auto r = ReadClip()) windowClip_ = *r;
    // A failed read applies nothing new: the last good clip stands, and with
    // none there is nothing to apply.
    if (!windowClip_) return;
    Confine(*windowClip_, check);
}

std::optional<Rect> CursorLock::ReadClip() {
    std::optional<Rect> geometry;
    switch (lockedMode_) {
        case ClipMode::Window:
            geometry = os_.WindowRect(lockedWindow_);
            break;
        case ClipMode::Client:
            geometry = os_.ClientRect(lockedWindow_);
            break;
        case ClipMode::Monitor:
            geometry = os_.MonitorRect(lockedWindow_);
            break;
    }
    if (!geometry) return std::nullopt;
    return ModeClip(lockedMode_, *geometry, titleHeight_, borderWidth_);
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

void CursorLock::ReleaseOurClip() {
    if (!applied_) return;
    const std::optional<Rect> current = os_.CurrentClip();
    // Only our own clip is released; a clip another program set since stays.
    // A lost clip of ours (nothing holds the cursor) is released all the
    // same, so nothing of ours is left behind.
    if (!current || current == applied_->Held || *current == os_.DesktopRect()) os_.Unclip();
    applied_.reset();
}

}  // namespace quorvelle
