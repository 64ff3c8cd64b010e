#include "linux/keys/HotKeyTyping.h"

#include <utility>

namespace quorvelle::keys {

void HotKeyTyping::Set(HotKeyCode code) {
    CodeToEditState(code, key_, mods_);
    typing_ = false;
}

bool HotKeyTyping::ModifierKey(bool pressed, EditModifiers held) {
    if (pressed) alone_ = (!typing_ && CombinationOf(held) != Combination::None && (held & (held - 1)) == 0) ? held : 0;
    if (held == 0) {
        typing_ = false;  // all up without a key: the combination held shows again
        const EditModifiers alone = std::exchange(alone_, 0);
        if (pressed || alone == 0) return false;
        const std::uint8_t vk = alone == kEditShift ? kVkShift : alone == kEditCtrl ? kVkCtrl : kVkAlt;
        const HotKeyCode code = TypedCode(rule_, vk, 0);
        if (code == 0) return false;
        CodeToEditState(code, key_, mods_);
        return true;
    }
    // A modifier going down starts a combination; one going up only changes
    // what a combination under way shows.
    if (pressed) typing_ = true;
    if (typing_) shown_ = held;
    return false;
}

bool HotKeyTyping::KeyTyped(std::uint8_t vk, EditModifiers held) {
    alone_ = 0;
    if (vk == 0) return false;
    CodeToEditState(TypedCode(rule_, vk, held), key_, mods_);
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

}  // namespace quorvelle::keys
