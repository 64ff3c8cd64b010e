#include <gtest/gtest.h>

#include "hotkeys/HotKeyText.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

struct CodeTextCase {
    HotKeyCode Code;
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
        for (HotKeyCode mods :
             {HotKeyCode{0}, kCodeShift, kCodeCtrl, kCodeAlt, HotKeyCode(kCodeShift | kCodeCtrl | kCodeAlt)}) {
            const auto code = static_cast<HotKeyCode>(k | mods);
            const std::string text = HotKeyCodeToText(code, names);
            if (text.empty() || k == 0xE0 || k == 0xE1) continue;  // names made to look like prefixes
            const HotKeyCode back = TextToHotKeyCode(text, names);
            EXPECT_EQ(HotKeyCodeToText(back, names), text) << text;
            EXPECT_EQ(back & 0xE000, mods) << text;
        }
    }
}

TEST(SplitHotKeyCode, SeparatesKeyAndModifiers) {
    struct Case {
        HotKeyCode Code;
        std::uint16_t Key;
        ModifierSet Modifiers;
    };
    const Case cases[] = {
        {0xE02E, 0x2E, {.Shift = true, .Ctrl = true, .Alt = true}},
        {0x4151, 0x151, {.Ctrl = true}},  // bits 8 to 12 stay with the key
        {0x2041, 0x41, {.Shift = true}},
        {0x8070, 0x70, {.Alt = true}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        const SplitCode split = SplitHotKeyCode(c.Code);
        EXPECT_EQ(split.Key, c.Key) << c.Code;
        EXPECT_EQ(split.Modifiers, c.Modifiers) << c.Code;
    }
}

}  // namespace
}  // namespace quorvelle
