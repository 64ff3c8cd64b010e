#include "linux/keys/Keymap.h"

#include <algorithm>
#include <iterator>

namespace quorvelle::keys {

namespace {

constexpr KeySym kNumLock = 0xff7f;
constexpr KeySym kScrollLock = 0xff14;
constexpr KeySym kAltL = 0xffe9, kAltR = 0xffea;
constexpr std::uint16_t kLockMask = 1u << 1;  // Caps Lock's modifier is always Lock
constexpr int kFirstModN = 3;                 // Mod1; Shift, Lock and Control come before

// The virtual key of one group's two levels: the first level's, else the
// second's (the numeric pad's digits, a French digit row).
std::uint8_t VirtualKeyOfLevels(const std::array<KeySym, 2>& levels) {
    for (KeySym sym : levels) {
        if (sym == 0) continue;
        if (std::uint8_t vk = VirtualKeyOfKeySym(sym)) return vk;
    }
    return 0;
}

std::uint8_t VirtualKeyOfKey(const KeymapKey& key, unsigned group) {
    if (group < key.Groups.size()) {
        if (std::uint8_t vk = VirtualKeyOfLevels(key.Groups[group])) return vk;
    }
    // No Latin symbol in the active group: the key is what the first group
    // with one makes it, as Windows keeps the Latin keys of a Russian layout.
    for (const auto& levels : key.Groups) {
        if (std::uint8_t vk = VirtualKeyOfLevels(levels)) return vk;
    }
    return VirtualKeyOfUsPosition(key.Name);
}

}  // namespace

std::uint8_t VirtualKeyOfKeycode(const Keymap& keymap, Keycode code, unsigned group) {
    for (const KeymapKey& key : keymap) {
        if (key.Code == code) return VirtualKeyOfKey(key, group);
    }
    return 0;
}

std::vector<Keycode> KeycodesOfVirtualKey(const Keymap& keymap, std::uint8_t vk, unsigned group) {
    std::vector<Keycode> codes;
    if (vk == 0) return codes;
    for (const KeymapKey& key : keymap) {
        if (VirtualKeyOfKey(key, group) == vk) codes.push_back(key.Code);
    }
    if (codes.empty()) {
        // No key gives it in the active group (Q on a Greek layout, whose Q
        // key has a semicolon): the key that gives it in the first group
        // that has one, else the one at its US place.
        std::size_t groups = 0;
        for (const KeymapKey& key : keymap) groups = std::max(groups, key.Groups.size());
        for (std::size_t g = 0; g < groups && codes.empty(); ++g) {
            for (const KeymapKey& key : keymap) {
                if (g < key.Groups.size() && VirtualKeyOfLevels(key.Groups[g]) == vk) codes.push_back(key.Code);
            }
        }
        for (const KeymapKey& key : keymap) {
            if (codes.empty() && VirtualKeyOfUsPosition(key.Name) == vk) codes.push_back(key.Code);
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

ModifierMasks MasksOfModifierMap(const std::array<std::vector<KeySym>, 8>& symsOfModifier) {
    ModifierMasks masks;
    for (int mod = 0; mod < 8; ++mod) {
        const auto bit = static_cast<std::uint16_t>(1u << mod);
        for (KeySym sym : symsOfModifier[static_cast<std::size_t>(mod)]) {
            if (sym == kNumLock) masks.NumLock |= bit;
            if (sym == kScrollLock) masks.ScrollLock |= bit;
            if (mod >= kFirstModN && masks.Alt == 0 && (sym == kAltL || sym == kAltR)) masks.Alt = bit;
        }
    }
    if (masks.Alt == 0) masks.Alt = 1u << kFirstModN;
    return masks;
}

std::vector<std::uint16_t> LockCombinations(const ModifierMasks& masks) {
    std::vector<std::uint16_t> locks{kLockMask};
    for (std::uint16_t m : {masks.NumLock, masks.ScrollLock}) {
        // A lock on a modifier already listed adds no combination.
        if (m != 0 && std::find(locks.begin(), locks.end(), m) == locks.end()) locks.push_back(m);
    }
    std::vector<std::uint16_t> combinations;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t m = 0;
        for (std::size_t i = 0; i < locks.size(); ++i) {
            if (subset & (1u << i)) m |= locks[i];
        }
        if (std::find(combinations.begin(), combinations.end(), m) == combinations.end()) combinations.push_back(m);
    }
    return combinations;
}

GrabChange ChangeOfGrabs(const KeyGrabs& before, const KeyGrabs& after) {
    GrabChange change;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(change.Take, change.Take.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::inserter(change.Release, change.Release.end()));
    return change;
}

}  // namespace quorvelle::keys
