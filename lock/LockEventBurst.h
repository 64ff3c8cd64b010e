// The lock's events of one burst, run together once the system's events at
// hand are read: a move, a foreground change and a display change that come
// together need one look, not three. Which event stands for the burst is
// decided here; the platform supplies the window it names.
#pragma once

#include <optional>

#include "lock/CursorLock.h"

namespace quorvelle {

class LockEventBurst {
public:
    // True when the burst was empty: the platform schedules its run then.
    bool Add(LockEvent event);
    bool Empty() const { return pending_ == 0; }
    // Ends the burst: the one event that says it all, each later kind
    // reading what the earlier ones would (the locked window gone, then the
    // display, then the window in front, then the locked window's move);
    // nullopt when nothing of it concerns the lock. `watched`: a window is
    // watched; `watchedGone`: the platform found it gone meanwhile.
    std::optional<LockEvent> Take(bool watched, bool watchedGone);

private:
    bool Has(LockEvent event) const { return (pending_ & Bit(event)) != 0; }
    static unsigned Bit(LockEvent event) { return 1u << static_cast<unsigned>(event); }
    unsigned pending_ = 0;
};

}  // namespace quorvelle
