#include <gtest/gtest.h>

#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {
namespace {

TEST(HotKeyEditRule, AddsCtrlOnlyToForbiddenCombinations) {
    struct Case {
        THKModifiers Typed;
        THKModifiers Kept;
    };
    const Case cases[] = {
        {0, hkCtrl},                  // L gives Ctrl+L
        {hkShift, hkShift | hkCtrl},  // Shift+L gives Shift+Ctrl+L
        {hkCtrl, hkCtrl},
        {hkAlt, hkAlt},  // Alt+L stays Alt+L
        {hkShift | hkAlt, hkShift | hkAlt},
        {hkCtrl | hkAlt, hkCtrl | hkAlt},
        {hkShift | hkCtrl | hkAlt, hkShift | hkCtrl | hkAlt},
        {hkExt, hkExt | hkCtrl},  // the extended flag is no modifier
        {hkAlt | hkExt, hkAlt | hkExt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyTypingRule(c.Typed), c.Kept) << int(c.Typed);
    }
}

TEST(HotKeyEditRule, CombinationsAreNumberedAsTheInvalidKeySet) {
    EXPECT_EQ(CombinationOf(0), hcNone);
    EXPECT_EQ(CombinationOf(hkShift), hcShift);
    EXPECT_EQ(CombinationOf(hkCtrl), hcCtrl);
    EXPECT_EQ(CombinationOf(hkAlt), hcAlt);
    EXPECT_EQ(CombinationOf(hkShift | hkCtrl), hcShiftCtrl);
    EXPECT_EQ(CombinationOf(hkShift | hkAlt), hcShiftAlt);
    EXPECT_EQ(CombinationOf(hkCtrl | hkAlt), hcCtrlAlt);
    EXPECT_EQ(CombinationOf(hkShift | hkCtrl | hkAlt), hcShiftCtrlAlt);
    // Another rule: Alt forbidden, Shift added.
    EXPECT_EQ(ApplyTypingRule(hkAlt, InvalidKeySet(hcAlt), hkShift), hkAlt | hkShift);
    EXPECT_EQ(ApplyTypingRule(0, InvalidKeySet(hcAlt), hkShift), 0);
}

TEST(HotKeyEditState, CodeAndStateConvertBothWays) {
    EXPECT_EQ(EditStateToCode(0x4C, hkCtrl), 16460);
    EXPECT_EQ(EditStateToCode(0x2E, hkShift | hkCtrl | hkAlt | hkExt), 57390);  // hkExt never reaches the code
    std::uint8_t key = 0;
    THKModifiers mods = 0;
    CodeToEditState(0xFF51 & 0xE0FF, key, mods);
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, hkShift | hkCtrl | hkAlt);
    CodeToEditState(0x5F51, key, mods);  // bits 8 to 12 are dropped
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, hkCtrl);
}

}  // namespace
}  // namespace quorvelle
