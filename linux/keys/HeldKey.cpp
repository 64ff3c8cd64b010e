#include "linux/keys/HeldKey.h"

namespace quorvelle::keys {

bool HeldKey::Press(Keycode keycode) {
    if (held_ == keycode) {
        // A repeat: detectable (no release before it), or the press that
        // follows a repeat's release.
        releasePending_ = false;
        return false;
    }
    held_ = keycode;
    releasePending_ = false;
    return true;
}

bool HeldKey::Release(Keycode keycode) {
    if (held_ == 0 || keycode != held_) return false;
    releasePending_ = true;
    return true;
}

bool HeldKey::Settle() {
    if (!releasePending_) return false;
    releasePending_ = false;
    held_ = 0;
    return true;
}

}  // namespace quorvelle::keys
