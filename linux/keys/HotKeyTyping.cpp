#include "linux/keys/HotKeyTyping.h"

namespace quorvelle::qt {

void HotKeyTyping::Set(HotKeyCode code) {
    CodeToEditState(code, key_, mods_);
    typing_ = false;
}

void HotKeyTyping::ModifierKey(bool pressed, EditModifiers held) {
    if (held == 0) {
        typing_ = false;  // all up without a key: the combination held shows again
        return;
    }
    // A modifier going down starts a combination; one going up only changes
    // what a combination under way shows.
    if (pressed) typing_ = true;
    if (typing_) shown_ = held;
}

bool HotKeyTyping::KeyTyped(std::uint8_t vk, EditModifiers held) {
    if (vk == 0) return false;
    key_ = vk;
    mods_ = ApplyTypingRule(held);
    typing_ = false;
    return true;
}

bool HotKeyTyping::Clear() {
    const bool held = key_ != 0 || mods_ != 0;
    key_ = 0;
    mods_ = 0;
    typing_ = false;
    return held;
}

std::string HotKeyTyping::Text(KeyNameSource& names) const {
    std::string text;
    if (typing_) {
        if (shown_ & kEditShift) text += kShiftPrefix;
        if (shown_ & kEditCtrl) text += kCtrlPrefix;
        if (shown_ & kEditAlt) text += kAltPrefix;
    } else {
        text = HotKeyCodeToText(Code(), names);
    }
    return text.empty() ? noKeyText_ : text;
}

}  // namespace quorvelle::qt
