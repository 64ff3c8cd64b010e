/*
 * Converts between an edit's key and modifier flags and a hot-key code, and adds modifiers to
 * forbidden combinations.
 */
#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {

Combination CombinationOf(EditModifiers mods) {
    const bool shift = mods & kEditShift, ctrl = mods & kEditCtrl, alt = mods & kEditAlt;
    // Larger sets are tested first: an earlier test for Alt alone would also catch Ctrl with Alt.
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
    // With the defaults, Shift alone (1) has bit 2, which is in the forbidden set 3, so the edit
    // keeps 1 | 2 = 3.
    if (invalid & CombinationBit(CombinationOf(typed))) {
        return static_cast<EditModifiers>(typed | modifiers);
    }
    return typed;
}

// kEditExt has no bit in the code, so it does not survive a round trip.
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
