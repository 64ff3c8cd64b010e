/*
 * Checks the fixed tables between X key symbols, Windows virtual keys, US key positions and key
 * names. Symbols lead to one virtual key, while a virtual key may lead back to several symbols,
 * the first being the one that reads back. A lookup that finds nothing gives 0, an empty list or
 * an empty name.
 */
#include <gtest/gtest.h>

#include "linux/keys/KeyTable.h"
#include "linux/qt/QtKeyNames.h"

namespace quorvelle::keys {
namespace {

TEST(KeyTable, KeySymbolsAndVirtualKeys) {
    struct Case {
        KeySym Sym;
        std::uint8_t Vk;
    };
    const Case cases[] = {
        {'a', 'A'},     {'A', 'A'},         {'z', 'Z'},     {'0', '0'},
        {'9', '9'},     {0xffb0, 0x60},     {0xffb9, 0x69},  // KP_0, KP_9
        {0xffbe, 0x70}, {0xffd5, 0x87},                      // F1, F24
        {0xff0d, 0x0D}, {0xff8d, 0x0D},                      // Return, KP_Enter
        {0xfe20, 0x09},                                      // ISO_Left_Tab is Tab
        {0xffe1, 0x10}, {0xffe2, 0x10},                      // both Shifts are VK_SHIFT first
        {';', 0xBA},    {'/', 0xBF},        {0xffaf, 0x6F},  // KP_Divide
        {'<', 0xE2},    {0x1008ff12, 0xAD},                  // the ISO key; XF86AudioMute
        {0x6c4, 0},     {0xfc, 0},          {0, 0},          // Cyrillic de, udiaeresis, none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfKeySym(c.Sym), c.Vk) << std::hex << c.Sym;
    }
    // Both cases of a letter read as the same virtual key, but the way back gives only the
    // lower-case symbol.
    EXPECT_EQ(KeySymsOfVirtualKey('L'), std::vector<KeySym>{'l'});
    EXPECT_EQ(KeySymsOfVirtualKey(0x0D), (std::vector<KeySym>{0xff0d, 0xff8d}));
    // The numeric pad's digits run in step: 0x65 is 0x60 plus 5, and its symbol is 0xffb0 plus 5.
    EXPECT_EQ(KeySymsOfVirtualKey(0x65), std::vector<KeySym>{0xffb5});
    EXPECT_TRUE(KeySymsOfVirtualKey(0).empty());
    EXPECT_TRUE(KeySymsOfVirtualKey(0xFF).empty());
}

TEST(KeyTable, EveryVirtualKeyWithSymbolsReadsBackFromItsFirst) {
    // Keys that share a symbol with a lower one read back as the lower one.
    const std::map<std::uint8_t, std::uint8_t> shared = {{0xA0, 0x10}, {0xA1, 0x10}, {0xA2, 0x11},
                                                         {0xA3, 0x11}, {0xA4, 0x12}, {0xA5, 0x12}};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int vk = 1; vk < 256; ++vk) {
        const auto syms = KeySymsOfVirtualKey(static_cast<std::uint8_t>(vk));
        if (syms.empty()) continue;
        const auto it = shared.find(static_cast<std::uint8_t>(vk));
        // For example, 0xA0 must read back as 0x10, while a key not in the shared list must read
        // back as itself.
        EXPECT_EQ(VirtualKeyOfKeySym(syms.front()), it == shared.end() ? vk : it->second) << std::hex << vk;
    }
}

// Position names match by exact case, so ac09 gives 0 where AC09 gives L.
TEST(KeyTable, UsPositionsOfTheMainBlock) {
    struct Case {
        const char* Name;
        std::uint8_t Vk;
    };
    const Case cases[] = {
        {"AD01", 'Q'},  {"AC09", 'L'},  {"AB01", 'Z'},  {"AE01", '1'}, {"AE10", '0'}, {"TLDE", 0xC0}, {"AC10", 0xBA},
        {"AB10", 0xBF}, {"BKSL", 0xDC}, {"LSGT", 0xE2}, {"RTRN", 0},   {"", 0},       {"ac09", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfUsPosition(c.Name), c.Vk) << c.Name;
    }
}

TEST(KeyTable, WindowsNamesOutsideThePortableTables) {
    EXPECT_EQ(WindowsKeyName(0x6A), "Num *");
    EXPECT_EQ(WindowsKeyName(0x6F), "/");
    EXPECT_EQ(WindowsKeyName(0x90), "Pause");  // Num Lock shares Pause's scan code
    EXPECT_EQ(WindowsKeyName(0xBA), ";");
    EXPECT_EQ(WindowsKeyName(0x0D), "");  // named by the portable table
    EXPECT_EQ(WindowsKeyName(0), "");
    qt::QtKeyNames names;
    EXPECT_TRUE(names.SameTextIgnoreCase("Ctrl+Q", "ctrl+q"));
    // Ignoring case has to work beyond ASCII too, while the trailing space below still makes two
    // texts differ.
    EXPECT_TRUE(names.SameTextIgnoreCase("Ä", "ä"));
    EXPECT_FALSE(names.SameTextIgnoreCase("Ctrl+Q", "Ctrl+Q "));
}

}  // namespace
}  // namespace quorvelle::keys
