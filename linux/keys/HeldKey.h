// The press and release of a key held down, as X reports them: auto-repeat
// is no release. With detectable auto-repeat the server sends only presses
// while a key is held; without it each repeat is a release and a press at
// the same time, which come together, so a release is only taken once the
// events at hand are handled and no press of the key came after it. (A new
// press right after a real release means the key is held again: the same.)
#pragma once

#include <optional>

#include "linux/keys/Keymap.h"

namespace quorvelle::keys {

class HeldKey {
public:
    // A press of the key; true when it starts a hold, false for a repeat.
    bool Press(Keycode keycode);
    // A release; true when it is the held key's and may end the hold, to be
    // told by Settle once the events at hand are handled.
    bool Release(Keycode keycode);
    // After the events at hand: true when the hold ended.
    bool Settle();

    bool Held() const { return held_ != 0; }
    Keycode HeldKeycode() const { return held_; }

private:
    Keycode held_ = 0;
    bool releasePending_ = false;
};

}  // namespace quorvelle::keys
