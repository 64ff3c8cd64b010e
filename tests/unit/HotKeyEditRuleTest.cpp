/*
 * These tests check how a typed set of modifiers is corrected and how it is packed into a hotkey
 * code. ApplyTypingRule judges the set by its combination and adds modifiers where that
 * combination is forbidden. EditStateToCode and CodeToEditState then convert between the set with
 * its key byte and a code that has the key in the low byte and the modifiers in the top three
 * bits.
 */
#include <gtest/gtest.h>

#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {
namespace {

TEST(HotKeyEditRule, AddsCtrlOnlyToForbiddenCombinations) {
    struct Case {
        EditModifiers Typed;
        EditModifiers Kept;
    };
    const Case cases[] = {
        {0, kEditCtrl},                        // L gives Ctrl+L
        {kEditShift, kEditShift | kEditCtrl},  // Shift+L gives Shift+Ctrl+L
        {kEditCtrl, kEditCtrl},
        {kEditAlt, kEditAlt},  // Alt+L stays Alt+L
        {kEditShift | kEditAlt, kEditShift | kEditAlt},
        {kEditCtrl | kEditAlt, kEditCtrl | kEditAlt},
        {kEditShift | kEditCtrl | kEditAlt, kEditShift | kEditCtrl | kEditAlt},
        {kEditExt, kEditExt | kEditCtrl},  // the extended flag is no modifier
        {kEditAlt | kEditExt, kEditAlt | kEditExt},
    };
    for (const auto& c : cases) {
        // The cast makes a failure print the modifier set as a number.
        EXPECT_EQ(ApplyTypingRule(c.Typed), c.Kept) << int(c.Typed);
    }
}

TEST(HotKeyEditRule, ModifierSetsMapToTheirCombination) {
    EXPECT_EQ(CombinationOf(0), Combination::None);
    EXPECT_EQ(CombinationOf(kEditShift), Combination::Shift);
    EXPECT_EQ(CombinationOf(kEditCtrl), Combination::Ctrl);
    EXPECT_EQ(CombinationOf(kEditAlt), Combination::Alt);
    EXPECT_EQ(CombinationOf(kEditShift | kEditCtrl), Combination::ShiftCtrl);
    EXPECT_EQ(CombinationOf(kEditShift | kEditAlt), Combination::ShiftAlt);
    EXPECT_EQ(CombinationOf(kEditCtrl | kEditAlt), Combination::CtrlAlt);
    EXPECT_EQ(CombinationOf(kEditShift | kEditCtrl | kEditAlt), Combination::ShiftCtrlAlt);
    // Another rule: Alt forbidden, Shift added.
    EXPECT_EQ(ApplyTypingRule(kEditAlt, CombinationBit(Combination::Alt), kEditShift), kEditAlt | kEditShift);
    // No modifier is the combination None, which this rule's mask does not contain, so Shift is
    // not added.
    EXPECT_EQ(ApplyTypingRule(0, CombinationBit(Combination::Alt), kEditShift), 0);
}

TEST(HotKeyEditState, CodeAndStateConvertBothWays) {
    // Ctrl is 0x4000 in the code: 16384 + 0x4C (76) = 16460.
    EXPECT_EQ(EditStateToCode(0x4C, kEditCtrl), 16460);
    EXPECT_EQ(EditStateToCode(0x2E, kEditShift | kEditCtrl | kEditAlt | kEditExt),
              57390);  // kEditExt never reaches the code
    std::uint8_t key = 0;
    EditModifiers mods = 0;
    // The mask leaves 0xE051: key 0x51 and the three modifier bits.
    CodeToEditState(0xFF51 & 0xE0FF, key, mods);
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, kEditShift | kEditCtrl | kEditAlt);
    CodeToEditState(0x5F51, key, mods);  // bits 8 to 12 are dropped
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, kEditCtrl);
}

}  // namespace
}  // namespace quorvelle
