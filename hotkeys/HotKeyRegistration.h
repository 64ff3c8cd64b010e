// The system-wide hot keys: which slot holds which code, registered with the
// system and released again.
#pragma once

#include "hotkeys/HotKeyText.h"

namespace quorvelle {

// The keys the program registers; a press comes back as its slot. Free is
// the key held to free the cursor: its release comes back too.
enum class HotKeySlot { Show, Lock, Free };

// What registration asks of the system. The window the keys belong to and
// whatever identifies a registration there are the platform's business.
class HotKeyOs {
public:
    virtual ~HotKeyOs() = default;
    // Registers `code` for `slot`, which holds nothing at that moment. False,
    // with nothing held, when the system refuses it (another program holds
    // the combination). A system that answers later takes the key for now
    // and tells the form of a refusal then (form_event::HotKeysRefused),
    // holding nothing of the slot from that moment.
    virtual bool Register(HotKeySlot slot, HotKeyCode code) = 0;
    // Releases what `slot` holds.
    virtual void Unregister(HotKeySlot slot) = 0;
};

// One slot's registration.
class HotKeyRegistration {
public:
    HotKeyRegistration(HotKeyOs& os, HotKeySlot slot) : os_(os), slot_(slot) {}

    // Releases what the slot held, then registers `code`; the system's answer.
    bool Register(HotKeyCode code);
    // Releases the key; with none held, releases nothing.
    void Unregister();
    // The system refused, in an answer that came after Register, the key it
    // had taken: nothing is held, and the key is refused.
    void RefusedLater();

    HotKeySlot Slot() const { return slot_; }
    bool Held() const { return held_; }
    // The system refused the last registration.
    bool Refused() const { return refused_; }

private:
    HotKeyOs& os_;
    HotKeySlot slot_;
    bool held_ = false;
    bool refused_ = false;
};

}  // namespace quorvelle
