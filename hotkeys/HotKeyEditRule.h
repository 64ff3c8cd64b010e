// What a hot-key edit holds and how typing changes it: the modifier flags
// beside its key, the rule that adds Ctrl to a forbidden combination, and the
// conversion between the edit's state and a hot-key code. The Linux edit
// calls ApplyTypingRule with each combination typed; the Windows hot-key
// control is given the same rule as these constants and applies it itself.
#pragma once

#include <cstdint>

#include "hotkeys/HotKeyText.h"

namespace quorvelle {

// The modifier flags a hot-key edit keeps beside its key (the same bits as
// the Windows control's, so its layer passes them unchanged).
using EditModifiers = std::uint8_t;
constexpr EditModifiers kEditShift = 1;
constexpr EditModifiers kEditCtrl = 2;
constexpr EditModifiers kEditAlt = 4;
constexpr EditModifiers kEditExt = 8;

// The modifier combinations an edit can forbid; a set of them has bit i for
// member i.
enum class Combination : std::uint8_t { None, Shift, Ctrl, Alt, ShiftCtrl, ShiftAlt, CtrlAlt, ShiftCtrlAlt };
using CombinationSet = std::uint8_t;
constexpr CombinationSet CombinationBit(Combination k) {
    return static_cast<CombinationSet>(1u << static_cast<unsigned>(k));
}

// Both edits of the form: no modifier and Shift alone are forbidden, and Ctrl
// is added to a forbidden combination.
constexpr CombinationSet kEditForbidden = CombinationBit(Combination::None) | CombinationBit(Combination::Shift);
constexpr EditModifiers kEditAddedModifiers = kEditCtrl;

// The combination (of Shift, Ctrl, Alt; kEditExt ignored) that a modifier set is.
Combination CombinationOf(EditModifiers mods);

// The modifiers the edit keeps for a typed key: the typed ones, plus
// `modifiers` when the typed combination is one of `invalid`. kEditExt passes.
EditModifiers ApplyTypingRule(EditModifiers typed, CombinationSet invalid = kEditForbidden,
                              EditModifiers modifiers = kEditAddedModifiers);

// HotKey read and write of the edit.
HotKeyCode EditStateToCode(std::uint8_t key, EditModifiers mods);
void CodeToEditState(HotKeyCode code, std::uint8_t& key, EditModifiers& mods);

}  // namespace quorvelle
