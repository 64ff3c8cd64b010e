#include "lock/CursorLock.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "lock/ParseInset.h"

namespace quorvelle {

namespace {

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

bool HasArea(const Rect& r) {
    return r.Right > r.Left && r.Bottom > r.Top;
}

Rect PartOn(const Rect& r, const Rect& desktop) {
    return Rect{std::max(r.Left, desktop.Left), std::max(r.Top, desktop.Top), std::min(r.Right, desktop.Right),
                std::min(r.Bottom, desktop.Bottom)};
}

// Whether any of `r` lies on a monitor of the desktop, where the cursor can be.
bool OnAMonitor(const Rect& r, const Rect& desktop, const std::vector<Rect>& monitors) {
    const Rect onDesktop = PartOn(r, desktop);
    if (monitors.empty()) return HasArea(onDesktop);
    return std::any_of(monitors.begin(), monitors.end(),
                       [&onDesktop](const Rect& monitor) { return HasArea(PartOn(onDesktop, monitor)); });
}

// Whether the system took `requested`: it then holds the part on the
// desktop. The whole desktop, or any other rectangle, after a clip that had
// an area there means the clip was refused or undone at once (a burst of
// foreground switches does that on Windows). A clip with nothing on the
// desktop is taken as the system makes it, since no read-back can match it.
bool TookClip(const Rect& heldAfter, const Rect& requested, const Rect& desktop) {
    const Rect part = PartOn(requested, desktop);
    if (!HasArea(part)) return heldAfter != desktop;
    return heldAfter == part;
}

}  // namespace

std::optional<Rect> CursorLock::ClipInForce() const {
    if (!applied_ || !applied_->Holds) return std::nullopt;
    return applied_->Held;
}

Failure CursorLock::SetTimer(bool enabled) {
    // Only enabling can fail: no timer to be had.
    if (Failure failed = tick_.SetEnabled(enabled)) return failed;
    timerEnabled_ = enabled;
    return std::nullopt;
}

Inset ReadInset(std::string text) {
    const std::optional<std::int32_t> value = TryParseInset(text);
    return Inset{std::move(text), value};
}

void CursorLock::SetInsets(Inset titleHeight, Inset borderWidth) {
    titleHeightInset_ = std::move(titleHeight);
    borderWidthInset_ = std::move(borderWidth);
}

LockAttempt CursorLock::ToggleLock() {
    if (lockedWindow_ != 0) {
        EndLock(LockEnd::ByUser);
        return {LockOutcome::Unlocked, std::nullopt};
    }
    return Take(0, chosenMode_);
}

LockAttempt CursorLock::LockWindow(WindowId window, ClipMode mode) {
    if (lockedWindow_ != 0) return {LockOutcome::Locked, std::nullopt};
    if (window == 0) return {LockOutcome::NoWindow, std::nullopt};
    return Take(window, mode);
}

LockAttempt CursorLock::Take(WindowId window, ClipMode mode) {
    // Said before anything else: neither the window in front nor the insets
    // change it.
    if (!os_.HoldsCursor()) {
        if (listener_ != nullptr) listener_->CannotHoldCursor();
        return {LockOutcome::CannotHoldCursor, std::nullopt};
    }
    // Only the window's own rectangle is shrunk by the insets; the other
    // modes take none, so a bad inset text cannot stop them.
    if (mode == ClipMode::Window) {
        // Read in turn: a title height taken stays when the border width
        // then turns out to be no number.
        for (auto [inset, value] :
             {std::pair{&titleHeightInset_, &titleHeight_}, {&borderWidthInset_, &borderWidth_}}) {
            if (inset->Value) {
                *value = *inset->Value;
                continue;
            }
            const Result<std::int32_t> parsed = ParseInset(inset->Text);
            if (!parsed.Ok()) return {LockOutcome::InvalidInset, parsed.Failed()};
            *value = parsed.Value();
        }
    }
    if (window == 0) window = os_.ForegroundWindow();
    // Nothing in front, or only the desktop, a panel or one of ours: a
    // lock there would hold the cursor to the whole screen shrunk.
    if (window == 0 || !os_.IsLockable(window)) return {LockOutcome::NoWindow, std::nullopt};
    if (mode == ClipMode::Window) {
        // A window the insets eat up entirely would be "locked" with the
        // cursor free; say why instead. A rectangle not readable now is no
        // reason to refuse: the lock then waits for it as ever.
        const std::optional<Rect> outer = os_.WindowRect(window);
        if (outer && !HasArea(ModeClip(mode, *outer, titleHeight_, borderWidth_))) {
            if (listener_ != nullptr) listener_->InsetsTooLarge(window);
            return {LockOutcome::InsetsTooLarge, std::nullopt};
        }
    }
    lockedWindow_ = window;
    lockedMode_ = mode;
    windowClip_.reset();
    const std::string title = os_.WindowTitle(window);
    os_.StartWatching(window);
    Update(window, Check::InForce);
    // Told before the timer, which may fail: the lock is in force all the same.
    if (listener_ != nullptr) listener_->LockStarted(window, title);
    // Last: without a timer the lock still follows events, only unhealed.
    return {LockOutcome::Locked, SetTimer(true)};
}

void CursorLock::EndLock(LockEnd how) {
    const WindowId window = lockedWindow_;
    lockedWindow_ = 0;
    heldFree_ = false;
    windowClip_.reset();
    os_.StopWatching();
    static_cast<void>(SetTimer(false));  // stopping a timer never fails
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
    os_.DisplayChanged();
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
    if (!HasArea(*windowClip_) || !OnAMonitor(*windowClip_, os_.DesktopRect(), os_.MonitorRects())) {
        // The window became smaller than its insets while locked, or lies
        // wholly off every monitor (the screen shrank under it, a monitor
        // went, it was moved into a gap between monitors): the system would
        // hold the cursor on a line, a corner or the monitor edge nearest it
        // (X11 keeps one pixel). It goes free until the window grows again
        // or comes back on. A clip partly on a monitor is held whole: the
        // cursor keeps to the part it can reach.
        ReleaseOurClip();
        return;
    }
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
    // A clip the system did not take is never the same: it is asked for again.
    const bool same = applied_ && applied_->Holds && applied_->Requested == clip;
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
    const Rect held = os_.Clip(clip);
    applied_ = Applied{clip, held, TookClip(held, clip, os_.DesktopRect())};
}

void CursorLock::ReleaseOurClip() {
    if (!applied_) return;
    const std::optional<Rect> current = os_.CurrentClip();
    const Rect desktop = os_.DesktopRect();
    // Only our own clip is released; a clip another program set since stays.
    // A lost clip of ours (nothing holds the cursor) is released all the
    // same, so nothing of ours is left behind, and so is one the system
    // refused at first and then took.
    if (!current || current == applied_->Held || *current == desktop ||
        *current == PartOn(applied_->Requested, desktop)) {
        os_.Unclip();
    }
    applied_.reset();
}

}  // namespace quorvelle
