// A key held down, from what the system says of it: the press that starts a
// hold, and its end. X reports releases, but auto-repeat may be one: with
// detectable auto-repeat the server sends only presses while a key is held;
// without it each repeat is a release and a press at the same time, which
// come together, so a release is only taken once the events at hand are
// handled and no press of the key came after it (a new press right after a
// real release means the key is held again: the same). Windows reports no
// release at all: the key's state is read while it is held, and a read that
// finds it up ends the hold.
#pragma once

#include <cstdint>

namespace quorvelle {

class HoldTracker {
public:
    // A press of `key` (the system's own code: a key code, a virtual key);
    // true when it starts a hold, false for a repeat.
    bool Press(std::uint32_t key);
    // A release; true when it is the held key's and may end the hold, to be
    // told by Settle once the events at hand are handled.
    bool Release(std::uint32_t key);
    // After the events at hand: true when the hold ended.
    bool Settle();
    // Where no release is reported: the held key read as `down` now; true
    // when that read ended the hold.
    bool Poll(bool down);

    bool Held() const { return held_ != 0; }
    std::uint32_t HeldKey() const { return held_; }
    // The hold ends unheard (the key no longer ours): nothing is pending.
    void Forget();

private:
    std::uint32_t held_ = 0;
    bool releasePending_ = false;
};

}  // namespace quorvelle
