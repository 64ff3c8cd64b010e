#include "lock/ForegroundLook.h"

namespace quorvelle {

void ForegroundWatch::Reported(WindowId window) {
    // Events that come once come every time: no look is needed from now on.
    events_ = Events::Work;
    unconfirmed_ = false;
    last_ = window;
}

bool ForegroundWatch::Looked(WindowId foreground) {
    // Working events report a change within moments, so one the last look
    // found and nothing confirmed since was missed by them.
    if (unconfirmed_) {
        unconfirmed_ = false;
        events_ = Events::Silent;
    }
    if (foreground == last_) return false;
    last_ = foreground;
    if (events_ == Events::Unknown) unconfirmed_ = true;
    return true;
}

ForegroundLook ForegroundWatch::Look() const {
    if (events_ == Events::Work) return ForegroundLook::None;
    // While a lock is in force the slow look finds out whether the events
    // come; where they do not, the fast one takes their place.
    if (locked_) return events_ == Events::Silent ? ForegroundLook::Fast : ForegroundLook::Slow;
    // Unlocked, a change in front matters only to a listed program.
    return listed_ ? ForegroundLook::Slow : ForegroundLook::None;
}

}  // namespace quorvelle
