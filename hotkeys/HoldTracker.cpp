#include "hotkeys/HoldTracker.h"

namespace quorvelle {

bool HoldTracker::Press(std::uint32_t key) {
    if (key == 0) return false;
    if (held_ == key) {
        // A repeat: detectable (no release before it), or the press that
        // follows a repeat's release.
        releasePending_ = false;
        return false;
    }
    held_ = key;
    releasePending_ = false;
    return true;
}

bool HoldTracker::Release(std::uint32_t key) {
    if (held_ == 0 || key != held_) return false;
    releasePending_ = true;
    return true;
}

bool HoldTracker::Settle() {
    if (!releasePending_) return false;
    Forget();
    return true;
}

bool HoldTracker::Poll(bool down) {
    if (held_ == 0 || down) return false;
    Forget();
    return true;
}

void HoldTracker::Forget() {
    held_ = 0;
    releasePending_ = false;
}

}  // namespace quorvelle
