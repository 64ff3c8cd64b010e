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

// The two rules the form's edits follow: the show and lock keys' (the one
// above: a key alone or with Shift gets Ctrl, so no typed letter is taken
// from every program), and the free key's, which is held, not typed: it
// takes a function key (F1 to F24) alone or with Shift as typed, and a
// modifier alone; any other key follows the show and lock keys' rule.
enum class EditRule : std::uint8_t { ShowAndLock, FreeKey };

// The virtual keys a modifier held alone is kept as (Shift, Ctrl, Alt).
constexpr std::uint8_t kVkShift = 0x10;
constexpr std::uint8_t kVkCtrl = 0x11;
constexpr std::uint8_t kVkAlt = 0x12;

// The modifier key `vk` is, as one of the three above (the left and right
// keys, 0xA0 to 0xA5, give theirs); 0 for any other key.
std::uint8_t ModifierKeyOf(std::uint8_t vk);
// The modifier flag of one of the three modifier keys; 0 for others.
EditModifiers ModifierFlagOfKey(std::uint8_t vk);
// Whether `code` is a modifier key alone (Shift, Ctrl or Alt, either side),
// with no modifier bit.
bool IsModifierAlone(HotKeyCode code);
bool IsFunctionKey(std::uint8_t vk);

// The code an edit with `rule` holds once `key` is typed with the modifiers
// `typed` held (kEditExt passes as with ApplyTypingRule); a modifier key is
// typed when it is let go with nothing typed since it went down, and gives 0
// but for the free key alone.
HotKeyCode TypedCode(EditRule rule, std::uint8_t key, EditModifiers typed);

// HotKey read and write of the edit.
HotKeyCode EditStateToCode(std::uint8_t key, EditModifiers mods);
void CodeToEditState(HotKeyCode code, std::uint8_t& key, EditModifiers& mods);

}  // namespace quorvelle
