#include <gtest/gtest.h>

#include "Fakes.h"
#include "hotkeys/HotKeyText.h"

namespace quorvelle {
namespace {

struct CodeTextCase {
    TShortCut Code;
    const char* Text;
};

TEST(HotKeyCodeToText, WritesPrefixesInFixedOrderThenTheName) {
    test::FakeKeyNames names;
    const CodeTextCase cases[] = {
        {16465, "Ctrl+Q"},
        {16460, "Ctrl+L"},
        {0, ""},
        {57390, "Shift+Ctrl+Alt+Del"},
        {32880, "Alt+F1"},
        {16519, "Ctrl+F24"},
        {123, "F12"},
        {16485, "Ctrl+5"},  // numeric-pad 5 shares the main row's name
        {0x4030, "Ctrl+0"},
        {0x4060, "Ctrl+0"},
        {0x0008, "BkSp"},
        {0x2009, "Shift+Tab"},
        {0x000D, "Enter"},
        {0x001B, "Esc"},
        {0x0020, "Space"},
        {0x0021, "PgUp"},
        {0x0022, "PgDn"},
        {0x0023, "End"},
        {0x0024, "Home"},
        {0x0025, "Left"},
        {0x0026, "Up"},
        {0x0027, "Right"},
        {0x0028, "Down"},
        {0x002D, "Ins"},
        {0x6041, "Shift+Ctrl+A"},
        {0x005A, "Z"},
        {0x4000, ""},       // Ctrl with key byte 0: no key
        {0xE0FF, ""},       // a key byte without any name drops its modifiers too
        {16721, "Ctrl+Q"},  // bits 8 to 12 add nothing
        {0x1F51, "Q"},
        {0x40BA, "Ctrl+;"},  // from the system's names
        {0x006A, "Num *"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HotKeyCodeToText(c.Code, names), c.Text) << "code " << c.Code;
    }
}

TEST(TextToHotKeyCode, ReadsAnyCaseOrderAndRepetitionOfPrefixes) {
    test::FakeKeyNames names;
    const CodeTextCase cases[] = {
        {16465, "Ctrl+Q"},
        {16465, "ctrl+q"},
        {16465, "CTRL+Q"},
        {16465, "^Q"},
        {16465, "^q"},
        {16465, "Ctrl+Ctrl+Q"},
        {16465, "^Ctrl+q"},
        {24657, "Shift+^Q"},
        {16460, "Ctrl+L"},
        {57390, "Shift+Ctrl+Alt+Del"},
        {57390, "Alt+Ctrl+Shift+Del"},
        {57390, "alt+ctrl+shift+del"},
        {32880, "Alt+F1"},
        {16519, "Ctrl+F24"},
        {123, "F12"},
        {16437, "Ctrl+5"},  // the lower key byte of a shared name wins
        {81, "Q"},
        {0x40BA, "Ctrl+;"},
        {0x006A, "num *"},
        {0, ""},
        {0, "Ctrl+"},
        {0, "Shift+Alt+"},
        {0, "Ctrl + Q"},
        {0, " Ctrl+Q"},
        {0, "Ctrl+Q "},
        {0, "Ctrl+Foo"},
        {0, "F25"},
        {0, "Ctrl-Q"},
        {0, "^"},
        {0, "^Weird"},  // a system name that begins with a prefix cannot read back
        {0, "ctrl+Odd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToHotKeyCode(c.Text, names), c.Code) << '"' << c.Text << '"';
    }
}

TEST(TextToHotKeyCode, EveryNamedCodeReadsBackToTheSameTextAndModifiers) {
    test::FakeKeyNames names;
    for (unsigned k = 0; k <= 255; ++k) {
        for (TShortCut mods : {TShortCut{0}, scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl | scAlt)}) {
            const auto code = static_cast<TShortCut>(k | mods);
            const std::string text = HotKeyCodeToText(code, names);
            if (text.empty() || k == 0xE0 || k == 0xE1) continue;  // names made to look like prefixes
            const TShortCut back = TextToHotKeyCode(text, names);
            EXPECT_EQ(HotKeyCodeToText(back, names), text) << text;
            EXPECT_EQ(back & 0xE000, mods) << text;
        }
    }
}

TEST(SplitHotKeyCode, SeparatesKeyAndModifiers) {
    std::uint16_t key = 0;
    TShiftState shift;
    SplitHotKeyCode(0xE02E, key, shift);
    EXPECT_EQ(key, 0x2E);
    EXPECT_EQ(shift, (TShiftState{true, true, true}));
    SplitHotKeyCode(0x4151, key, shift);
    EXPECT_EQ(key, 0x151);  // bits 8 to 12 stay with the key
    EXPECT_EQ(shift, (TShiftState{false, false, true}));
    SplitHotKeyCode(0, key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shift, TShiftState{});
}

TEST(ModifierFlags, MapsShiftCtrlAltToRegisterHotKeyFlags) {
    EXPECT_EQ(ModifierFlags({}), 0u);
    EXPECT_EQ(ModifierFlags({.Shift = true}), 4u);
    EXPECT_EQ(ModifierFlags({.Ctrl = true}), 2u);
    EXPECT_EQ(ModifierFlags({.Alt = true}), 1u);
    EXPECT_EQ(ModifierFlags({true, true, true}), 7u);
}

}  // namespace
}  // namespace quorvelle
