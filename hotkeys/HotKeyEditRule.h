// The typing rule of a hot-key edit, as a pure function that a platform edit
// calls with the combination the user typed.
#pragma once

#include <cstdint>

#include "hotkeys/HotKeyText.h"

namespace quorvelle {

// THKModifiers flags, as the hot-key control keeps them.
using THKModifiers = std::uint8_t;
constexpr THKModifiers hkShift = 1;
constexpr THKModifiers hkCtrl = 2;
constexpr THKModifiers hkAlt = 4;
constexpr THKModifiers hkExt = 8;

// THKInvalidKeys: member i is bit i.
enum THKInvalidKey : std::uint8_t {
    hcNone,
    hcShift,
    hcCtrl,
    hcAlt,
    hcShiftCtrl,
    hcShiftAlt,
    hcCtrlAlt,
    hcShiftCtrlAlt
};
using THKInvalidKeys = std::uint8_t;
constexpr THKInvalidKeys InvalidKeySet(THKInvalidKey k) {
    return static_cast<THKInvalidKeys>(1u << k);
}

// Both edits of the form: no modifier and Shift alone are forbidden, and Ctrl
// is added to a forbidden combination.
constexpr THKInvalidKeys kEditInvalidKeys = InvalidKeySet(hcNone) | InvalidKeySet(hcShift);
constexpr THKModifiers kEditModifiers = hkCtrl;

// The combination (of Shift, Ctrl, Alt; hkExt ignored) that a modifier set is.
THKInvalidKey CombinationOf(THKModifiers mods);

// The modifiers the edit keeps for a typed key: the typed ones, plus
// `modifiers` when the typed combination is one of `invalid`. hkExt passes.
THKModifiers ApplyTypingRule(THKModifiers typed, THKInvalidKeys invalid = kEditInvalidKeys,
                             THKModifiers modifiers = kEditModifiers);

// HotKey read and write of the edit.
TShortCut EditStateToCode(std::uint8_t key, THKModifiers mods);
void CodeToEditState(TShortCut code, std::uint8_t& key, THKModifiers& mods);

}  // namespace quorvelle
