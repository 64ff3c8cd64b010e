/*
 * Checks how a typed key and the modifiers held with it become a hot-key code. The modifiers are
 * sorted into one combination, a forbidden combination gets an extra modifier, and the outcome is
 * packed with the key byte into one number that can be unpacked again. Tables of input and
 * expected output drive the longer checks. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle {
namespace {

// With one argument the rule forbids both no modifier and Shift alone, and adds Ctrl to either; a
// set that already holds Ctrl or Alt comes back unchanged.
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
    // The forbidden set here names Alt alone, so an empty set passes and gets no Shift; under the
    // one-argument rule the same input becomes Ctrl.
    EXPECT_EQ(ApplyTypingRule(0, CombinationBit(Combination::Alt), kEditShift), 0);
}

// FreeKey departs from ShowAndLock in two ways: function keys keep the modifiers as typed, and a
// modifier pressed alone counts as a key, its left or right code folded into the general one.
// Other keys still go through the Ctrl rule, so 5 with Shift gives Shift+Ctrl+5.
TEST(HotKeyEditRule, EachEditsRuleForATypedKey) {
    constexpr std::uint8_t kF9 = 0x78, kF24 = 0x87, kF1 = 0x70, kLetterK = 'K', kDigit = '5', kHome = 0x24;
    const EditRule show = EditRule::ShowAndLock, free = EditRule::FreeKey;
    const struct {
        const char* Name;
        EditRule Rule;
        std::uint8_t Key;
        EditModifiers Typed;
        // 0 means that the typed key gives no hot key.
        HotKeyCode Code;
    } cases[] = {
        {"a letter alone gets Ctrl", show, kLetterK, 0, kCodeCtrl | kLetterK},
        {"a function key alone gets Ctrl", show, kF9, 0, kCodeCtrl | kF9},
        {"Shift and a function key get Ctrl", show, kF9, kEditShift, kCodeShift | kCodeCtrl | kF9},
        {"Alt and a letter as typed", show, kLetterK, kEditAlt, kCodeAlt | kLetterK},
        {"no modifier alone", show, kVkShift, 0, 0},
        {"free: F9 alone as typed", free, kF9, 0, kF9},
        {"free: F1 alone", free, kF1, 0, kF1},
        {"free: F24 alone", free, kF24, 0, kF24},
        {"free: Shift+F9 as typed", free, kF9, kEditShift, kCodeShift | kF9},
        {"free: Ctrl+F9 as typed", free, kF9, kEditCtrl, kCodeCtrl | kF9},
        {"free: a letter alone still gets Ctrl", free, kLetterK, 0, kCodeCtrl | kLetterK},
        {"free: a digit with Shift gets Ctrl", free, kDigit, kEditShift, kCodeShift | kCodeCtrl | kDigit},
        {"free: Home alone gets Ctrl", free, kHome, 0, kCodeCtrl | kHome},
        {"free: Shift alone", free, kVkShift, 0, kVkShift},
        {"free: Ctrl alone", free, kVkCtrl, 0, kVkCtrl},
        {"free: Alt alone", free, kVkAlt, 0, kVkAlt},
        {"free: the right Shift is Shift", free, 0xA1, 0, kVkShift},
        {"free: the left Ctrl is Ctrl", free, 0xA2, 0, kVkCtrl},
        {"free: the right Alt is Alt", free, 0xA5, 0, kVkAlt},
        {"free: a modifier with another held is none", free, kVkShift, kEditCtrl, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypedCode(c.Rule, c.Key, c.Typed), c.Code) << c.Name;
    }
    for (HotKeyCode code : std::initializer_list<HotKeyCode>{kVkShift, kVkCtrl, kVkAlt, 0xA0, 0xA5}) {
        EXPECT_TRUE(IsModifierAlone(code)) << code;
    }
    // Near misses: 0x13 and 0xA6 lie just past the modifier keys, while 0x4010 and 0x8012 carry a
    // modifier bit beside a modifier key, so that key is not alone.
    for (HotKeyCode code : std::initializer_list<HotKeyCode>{0, 0x13, 0x4010, 0x8012, 0xA6, 'K', 0x78}) {
        EXPECT_FALSE(IsModifierAlone(code)) << code;
    }
}

TEST(HotKeyEditState, CodeAndStateConvertBothWays) {
    EXPECT_EQ(EditStateToCode(0x4C, kEditCtrl), 16460);
    // Shift 0x2000, Ctrl 0x4000 and Alt 0x8000 add up to 0xE000; with key 0x2E that is 0xE02E, or
    // 57390.
    EXPECT_EQ(EditStateToCode(0x2E, kEditShift | kEditCtrl | kEditAlt | kEditExt),
              57390);  // kEditExt never reaches the code
    std::uint8_t key = 0;
    EditModifiers mods = 0;
    CodeToEditState(0xFF51 & 0xE0FF, key, mods);
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, kEditShift | kEditCtrl | kEditAlt);
    // 0x5F51 is 0x4000 (Ctrl) + 0x1F00 + 0x51. The flags still hold all three modifiers from the
    // call before, so finding Ctrl alone also shows that the outputs are overwritten, not added
    // to.
    CodeToEditState(0x5F51, key, mods);  // bits 8 to 12 are dropped
    EXPECT_EQ(key, 0x51);
    EXPECT_EQ(mods, kEditCtrl);
}

}  // namespace
}  // namespace quorvelle
