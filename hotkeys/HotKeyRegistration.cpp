#include "hotkeys/HotKeyRegistration.h"

namespace quorvelle {

bool HotKeyRegistration::Register(HotKeyCode code) {
    Unregister();
    held_ = os_.Register(slot_, code);
    refused_ = !held_;
    return held_;
}

void HotKeyRegistration::RefusedLater() {
    if (!held_) return;
    held_ = false;
    refused_ = true;
}

void HotKeyRegistration::Unregister() {
    refused_ = false;  // the slot no longer asks for a key
    if (!held_) return;
    os_.Unregister(slot_);
    held_ = false;
}

}  // namespace quorvelle
