/*
 * Turns a key and the modifiers held with it into the hot-key code an edit keeps, and back.
 * TypedCode sorts out modifier keys and the free key's function keys, sends the rest through
 * ApplyTypingRule, and packs the result with EditStateToCode. No state is kept between calls.
 */
#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {

// Larger sets are tested first: Ctrl+Alt would also match the test for Alt alone.
Combination CombinationOf(EditModifiers mods) {
    const bool shift = mods & kEditShift, ctrl = mods & kEditCtrl, alt = mods & kEditAlt;
    if (shift && ctrl && alt) return Combination::ShiftCtrlAlt;
    if (ctrl && alt) return Combination::CtrlAlt;
    if (shift && alt) return Combination::ShiftAlt;
    if (shift && ctrl) return Combination::ShiftCtrl;
    if (alt) return Combination::Alt;
    if (ctrl) return Combination::Ctrl;
    if (shift) return Combination::Shift;
    return Combination::None;
}

EditModifiers ApplyTypingRule(EditModifiers typed, CombinationSet invalid, EditModifiers modifiers) {
    // Shift alone (1) is member 1, so its bit is 2; the default set is 3, and the result is 1 | 2,
    // Shift+Ctrl. Ctrl+Alt has bit 64 and stays as typed.
    if (invalid & CombinationBit(CombinationOf(typed))) {
        return static_cast<EditModifiers>(typed | modifiers);
    }
    return typed;
}

std::uint8_t ModifierKeyOf(std::uint8_t vk) {
    switch (vk) {
        case kVkShift:
        case 0xA0:
        case 0xA1:
            return kVkShift;
        case kVkCtrl:
        case 0xA2:
        case 0xA3:
            return kVkCtrl;
        case kVkAlt:
        case 0xA4:
        case 0xA5:
            return kVkAlt;
        default:
            return 0;
    }
}

EditModifiers ModifierFlagOfKey(std::uint8_t vk) {
    switch (ModifierKeyOf(vk)) {
        case kVkShift:
            return kEditShift;
        case kVkCtrl:
            return kEditCtrl;
        case kVkAlt:
            return kEditAlt;
        default:
            return 0;
    }
}

bool IsModifierAlone(HotKeyCode code) {
    // The range test guards the cast, which would cut 0x111 down to 0x11 and take it for Ctrl.
    return code <= 0xFF && ModifierKeyOf(static_cast<std::uint8_t>(code)) != 0;
}

bool IsFunctionKey(std::uint8_t vk) {
    return vk >= 0x70 && vk <= 0x87;
}

HotKeyCode TypedCode(EditRule rule, std::uint8_t key, EditModifiers typed) {
    if (const std::uint8_t modifier = ModifierKeyOf(key); modifier != 0) {
        // Only the free key holds one, and only alone: with another held it
        // is part of a combination not yet typed.
        return rule == EditRule::FreeKey && CombinationOf(typed) == Combination::None ? modifier : 0;
    }
    // Must precede the general rule, which would turn Shift+F5 into Shift+Ctrl+F5.
    if (rule == EditRule::FreeKey && IsFunctionKey(key)) return EditStateToCode(key, typed);
    return EditStateToCode(key, ApplyTypingRule(typed));
}

// kEditExt has no bit in the code, so it is lost here and CodeToEditState never sets it.
HotKeyCode EditStateToCode(std::uint8_t key, EditModifiers mods) {
    HotKeyCode code = key;
    if (mods & kEditShift) code |= kCodeShift;
    if (mods & kEditCtrl) code |= kCodeCtrl;
    if (mods & kEditAlt) code |= kCodeAlt;
    return code;
}

void CodeToEditState(HotKeyCode code, std::uint8_t& key, EditModifiers& mods) {
    key = static_cast<std::uint8_t>(code & 0xFF);
    mods = 0;
    if (code & kCodeShift) mods |= kEditShift;
    if (code & kCodeCtrl) mods |= kEditCtrl;
    if (code & kCodeAlt) mods |= kEditAlt;
}

}  // namespace quorvelle
