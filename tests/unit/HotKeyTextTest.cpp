#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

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

TEST(HotKeyCodeToText, AModifierAloneHasTheSameNameOnEverySystem) {
    // Named otherwise by the system (Wine says "Control"), and read by the
    // same name whatever its case; the prefixes still need their "+".
    test::AsciiKeyNames names({{0x10, "Umschalt"}, {0x11, "Control"}, {0x12, "Menu"}, {0xA2, "Control"}});
    const struct {
        HotKeyCode Code;
        const char* Text;
    } cases[] = {{0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {kCodeCtrl | 0x10, "Ctrl+Shift"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HotKeyCodeToText(c.Code, names), c.Text);
        EXPECT_EQ(TextToHotKeyCode(c.Text, names), c.Code) << c.Text;
    }
    EXPECT_EQ(TextToHotKeyCode("ctrl", names), 0x11);
    EXPECT_EQ(TextToHotKeyCode("ALT", names), 0x12);
    EXPECT_EQ(TextToHotKeyCode("Control", names), 0xA2);  // the system's own name finds its key
    EXPECT_EQ(TextToHotKeyCode("Ctrl+", names), 0);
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

// The look-up as it was: every key byte named again and compared in turn.
std::uint8_t KeyByteNamedInTurn(std::string_view text, KeyNameSource& names) {
    if (text.empty()) return 0;
    for (unsigned k = 8; k <= 255; ++k) {
        if (names.SameTextIgnoreCase(text, HotKeyCodeToText(static_cast<HotKeyCode>(k), names))) {
            return static_cast<std::uint8_t>(k);
        }
    }
    return 0;
}

// A comparison no folding matches: case and spaces ignored, as a locale's
// comparison passes over characters it ignores (so "  " is the same as "").
// Its names are set by the test, which says so by a new version.
class LooseKeyNames : public KeyNameSource {
public:
    std::map<std::uint8_t, std::string> Names;
    std::uint64_t Version = 0;

    std::string SystemKeyName(std::uint8_t key) override {
        const auto it = Names.find(key);
        return it == Names.end() ? std::string() : it->second;
    }
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override { return Loose(a) == Loose(b); }
    std::uint64_t NamesVersion() override { return Version; }

private:
    static std::string Loose(std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c != ' ') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return out;
    }
};

// Every key byte's name as written, in other cases and with spaces, and
// texts no key has.
std::vector<std::string> LookUpTexts(KeyNameSource& names) {
    std::vector<std::string> texts = {
        "",     " ",        "  ",   "5",     "num 5",     "NUM 5",     "Num5",   "F0",   "F01",    "F25",
        "f24",  "bksp",     "BKSP", "bk sp", "Del ",      " Del",      "Ctrl+Q", "^Q",   "Shift+", "x",
        "X",    "xx",       "0",    "00",    "9",         "a",         "z",      "{",    "`",      "\xE4",
        "\xC4", "\xC3\xA4", "\xFF", "Caps",  "caps lock", "CAPS LOCK", "Shift",  "ctrl", "^weird", "CTRL+ODD",
    };
    texts.push_back(std::string(1, '\0'));
    texts.push_back(std::string("Q\0", 2));
    texts.push_back(std::string(300, 'a'));
    for (unsigned k = 0; k <= 255; ++k) {
        const std::string name = KeyByteName(static_cast<std::uint8_t>(k), names);
        std::string upper = name;
        std::string lower = name;
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        for (const std::string& text : {name, upper, lower, name + " ", " " + name, name + "x"}) texts.push_back(text);
    }
    return texts;
}

bool BeginsWithPrefix(std::string_view text, KeyNameSource& names) {
    for (const std::string_view prefix : {kShiftPrefix, kCaretPrefix, kCtrlPrefix, kAltPrefix}) {
        if (names.SameTextIgnoreCase(text.substr(0, prefix.size()), prefix)) return true;
    }
    return false;
}

void ExpectLookUpAsNamedInTurn(KeyNameSource& names, const char* source) {
    for (const std::string& text : LookUpTexts(names)) {
        const std::uint8_t key = KeyByteNamedInTurn(text, names);
        EXPECT_EQ(KeyByteOfName(text, names), key) << source << " \"" << text << '"';
        // Prefixes add their bits to that key; a text that begins with a
        // prefix itself loses it to them, as the other tests show.
        if (BeginsWithPrefix(text, names)) continue;
        for (const auto& [prefix, mods] : {std::pair<const char*, HotKeyCode>{"", 0},
                                           {"Ctrl+", kCodeCtrl},
                                           {"shift+^ALT+", HotKeyCode(kCodeShift | kCodeCtrl | kCodeAlt)}}) {
            const std::string full = prefix + text;
            EXPECT_EQ(TextToHotKeyCode(full, names), key == 0 ? 0 : key | mods) << source << " \"" << full << '"';
        }
    }
}

TEST(KeyByteOfName, FindsWhatNamingEveryKeyInTurnFinds) {
    test::FakeKeyNames fake;
    ExpectLookUpAsNamedInTurn(fake, "fake");
    test::AsciiKeyNames none;
    ExpectLookUpAsNamedInTurn(none, "no system names");
    // Names shared, in another case, empty-looking or like a fixed name.
    test::AsciiKeyNames shared({{0xBA, "x"},
                                {0xBB, "x"},
                                {0xBC, "Del"},
                                {0xBD, "del"},
                                {0xBE, "F1"},
                                {0xBF, " "},
                                {0xC0, "Q\xC3\xA4"},
                                {0xC1, "q\xC3\xA4"},
                                {0xC2, "Num 5"}});
    ExpectLookUpAsNamedInTurn(shared, "shared names");
    LooseKeyNames loose;
    loose.Names = {{0xBA, "Caps Lock"}, {0xBB, "capslock"}, {0xBC, " "}, {0xBD, "N um 5"}, {0xBE, "^Weird"}};
    ExpectLookUpAsNamedInTurn(loose, "loose comparison");
    auto copy = shared;
    ExpectLookUpAsNamedInTurn(copy, "copy");
}

TEST(KeyByteOfName, ReadsTheNamesAgainWhenTheirVersionChanges) {
    LooseKeyNames names;
    names.Names = {{0xBA, ";"}};
    EXPECT_EQ(KeyByteOfName(";", names), 0xBA);
    EXPECT_EQ(KeyByteOfName("OEM 2", names), 0);
    names.Names = {{0xBA, "\xC3\xB6"}, {0xBF, "OEM 2"}};  // another layout
    names.Version = 1;
    EXPECT_EQ(KeyByteOfName(";", names), 0);
    EXPECT_EQ(KeyByteOfName("oem2", names), 0xBF);
    EXPECT_EQ(TextToHotKeyCode("Ctrl+\xC3\xB6", names), kCodeCtrl | 0xBA);
    ExpectLookUpAsNamedInTurn(names, "second layout");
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
