/*
 * Gathers events as bits, so repeats of a kind merge, until Take picks the highest-ranked one and
 * empties the set.
 */
#include "lock/LockEventBurst.h"

namespace quorvelle {

bool LockEventBurst::Add(LockEvent event) {
    const bool wasEmpty = pending_ == 0;
    pending_ |= Bit(event);
    return wasEmpty;
}

std::optional<LockEvent> LockEventBurst::Take(bool watched, bool watchedGone) {
    if (pending_ == 0) return std::nullopt;
    std::optional<LockEvent> result;
    if (watched && (watchedGone || Has(LockEvent::WindowGone))) {
        result = LockEvent::WindowGone;
    } else if (Has(LockEvent::DisplayChanged)) {
        result = LockEvent::DisplayChanged;
    } else if (Has(LockEvent::ForegroundChanged)) {
        result = LockEvent::ForegroundChanged;
    } else if (Has(LockEvent::WindowMoved) && watched) {
        result = LockEvent::WindowMoved;
    }
    // Cleared even when nothing was chosen, as for a move with no window watched, so the next Add
    // returns true.
    pending_ = 0;
    return result;
}

}  // namespace quorvelle
