#include "linux/x11/X11Lock.h"

#include <QTimer>

namespace quorvelle::x11 {

X11Lock::X11Lock(X11Connection& x) : watch_(x, [this](LockEvent e) { Queue(e); }), clip_(x) {}

void X11Lock::Queue(LockEvent event) {
    const bool idle = pendingEvents_ == 0;
    pendingEvents_ |= 1u << static_cast<unsigned>(event);
    if (idle) QTimer::singleShot(0, &context_, [this] { RunQueued(); });
}

void X11Lock::RunQueued() {
    const unsigned pending = pendingEvents_;
    pendingEvents_ = 0;
    const auto has = [pending](LockEvent e) { return (pending & (1u << static_cast<unsigned>(e))) != 0; };
    const WindowId watched = watch_.Settle();
    if (!onEvent_) return;
    // One call says it all: each later kind reads what the earlier ones would.
    if (watched != 0 && (watch_.WatchedGone() || has(LockEvent::WindowGone))) {
        onEvent_(LockEvent::WindowGone, watched);
    } else if (has(LockEvent::DisplayChanged)) {
        onEvent_(LockEvent::DisplayChanged, 0);
    } else if (has(LockEvent::ForegroundChanged)) {
        onEvent_(LockEvent::ForegroundChanged, ForegroundWindow());
    } else if (has(LockEvent::WindowMoved) && watched != 0) {
        onEvent_(LockEvent::WindowMoved, watched);
    }
}

}  // namespace quorvelle::x11
