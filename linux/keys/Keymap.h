// The keyboard as the hot keys see it, without X: which key code gives which
// virtual key in which group, the modifiers that hold Alt and the lock keys,
// and what a change of grabs has to touch. Hot keys mean what they mean on
// Windows: one key of the active layout, and on a layout without Latin
// letters the key where the Latin letter sits.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "linux/keys/KeyTable.h"

namespace quorvelle::keys {

using Keycode = std::uint8_t;

// One key of the keymap: its name (as "AC09") and, for each group of the
// keymap, the symbols of its first two levels (0 for none) with the group's
// out-of-range rule already applied.
struct KeymapKey {
    Keycode Code = 0;
    std::string Name;
    std::vector<std::array<KeySym, 2>> Groups;
};
using Keymap = std::vector<KeymapKey>;

// The virtual key that `code` gives with `group` active: the one its symbols
// in that group are; where they are none (a Cyrillic or Greek letter), the
// one they are in the first group that has one; else the key's US position's.
// 0 for none.
std::uint8_t VirtualKeyOfKeycode(const Keymap& keymap, Keycode code, unsigned group);
// Every key code that gives `vk` with `group` active, in key-code order.
// Where none does, the ones that give it in the first group that has it,
// else the one at its US place.
std::vector<Keycode> KeycodesOfVirtualKey(const Keymap& keymap, std::uint8_t vk, unsigned group);

// The modifier bits (Shift = bit 0 .. Mod5 = bit 7) of Alt, Num Lock and
// Scroll Lock.
struct ModifierMasks {
    std::uint16_t Alt = 0;
    std::uint16_t NumLock = 0;
    std::uint16_t ScrollLock = 0;
};
// From the symbols on the keys of each of the eight modifiers. Alt is the
// first of Mod1 to Mod5 that holds Alt_L or Alt_R (Mod1 when none does):
// a modifier that holds only Meta is no Alt.
ModifierMasks MasksOfModifierMap(const std::array<std::vector<KeySym>, 8>& symsOfModifier);
// Every combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock,
// the ones that exist), the empty one first: a grab is taken with each.
std::vector<std::uint16_t> LockCombinations(const ModifierMasks& masks);

// One passive grab: a key code with the exact modifier state it fires on.
using KeyGrab = std::pair<Keycode, std::uint16_t>;
using KeyGrabs = std::set<KeyGrab>;
struct GrabChange {
    KeyGrabs Take;     // held after, not before
    KeyGrabs Release;  // held before, not after
};
// What moving from `before` to `after` takes and releases; what both hold is
// never touched, so a key press in between always finds its grab.
GrabChange ChangeOfGrabs(const KeyGrabs& before, const KeyGrabs& after);

}  // namespace quorvelle::keys
