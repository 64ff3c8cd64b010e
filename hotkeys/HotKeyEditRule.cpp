#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {

THKInvalidKey CombinationOf(THKModifiers mods) {
    const bool shift = mods & hkShift, ctrl = mods & hkCtrl, alt = mods & hkAlt;
    if (shift && ctrl && alt) return hcShiftCtrlAlt;
    if (ctrl && alt) return hcCtrlAlt;
    if (shift && alt) return hcShiftAlt;
    if (shift && ctrl) return hcShiftCtrl;
    if (alt) return hcAlt;
    if (ctrl) return hcCtrl;
    if (shift) return hcShift;
    return hcNone;
}

THKModifiers ApplyTypingRule(THKModifiers typed, THKInvalidKeys invalid, THKModifiers modifiers) {
    if (invalid & InvalidKeySet(CombinationOf(typed))) {
        return static_cast<THKModifiers>(typed | modifiers);
    }
    return typed;
}

TShortCut EditStateToCode(std::uint8_t key, THKModifiers mods) {
    TShortCut code = key;
    if (mods & hkShift) code |= scShift;
    if (mods & hkCtrl) code |= scCtrl;
    if (mods & hkAlt) code |= scAlt;
    return code;
}

void CodeToEditState(TShortCut code, std::uint8_t& key, THKModifiers& mods) {
    key = static_cast<std::uint8_t>(code & 0xFF);
    mods = 0;
    if (code & scShift) mods |= hkShift;
    if (code & scCtrl) mods |= hkCtrl;
    if (code & scAlt) mods |= hkAlt;
}

}  // namespace quorvelle
