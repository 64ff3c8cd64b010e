#include <gtest/gtest.h>

#include "linux/keys/Keymap.h"

namespace quorvelle::keys {
namespace {

// Key symbols the keymaps below use.
constexpr KeySym a = 'a', A = 'A', q = 'q', Q = 'Q', m = 'm', M = 'M', l = 'l', L = 'L', y = 'y', Y = 'Y', z = 'z',
                 Z = 'Z';
constexpr KeySym kSemicolon = ';', kColon = ':', kComma = ',', kPeriod = '.', kQuestion = '?', kOne = '1',
                 kExclam = '!', kAmpersand = '&', kBracketLeft = '[', kBraceLeft = '{';
constexpr KeySym kUdiaeresis = 0xfc, kUDiaeresis = 0xdc;
constexpr KeySym kCyrillicDe = 0x6c4, kCyrillicDE = 0x6e4, kCyrillicShortI = 0x6ca, kCyrillicSHORTI = 0x6ea,
                 kCyrillicYu = 0x6c0, kCyrillicYU = 0x6e0;
constexpr KeySym kGreekLamda = 0x7eb, kGreekLAMDA = 0x7cb;
constexpr KeySym kKpEnd = 0xff9c, kKp1 = 0xffb1, kReturn = 0xff0d, kKpEnter = 0xff8d;

// Evdev key codes, as an X server on Linux gives them.
constexpr Keycode kAE01 = 10, kAD01 = 24, kAD06 = 29, kAD11 = 34, kRTRN = 36, kAC01 = 38, kAC09 = 46, kAC10 = 47,
                  kAB01 = 52, kAB07 = 58, kAB09 = 60, kAB10 = 61, kKP1 = 87, kKPEN = 104, kI120 = 120;

// US and French.
const Keymap kUsFr = {
    {kAE01, "AE01", {{kOne, kExclam}, {kAmpersand, kOne}}}, {kAD01, "AD01", {{q, Q}, {a, A}}},
    {kRTRN, "RTRN", {{kReturn, 0}, {kReturn, 0}}},          {kAC01, "AC01", {{a, A}, {q, Q}}},
    {kAC10, "AC10", {{kSemicolon, kColon}, {m, M}}},        {kAB07, "AB07", {{m, M}, {kComma, kQuestion}}},
    {kKP1, "KP1", {{kKpEnd, kKp1}, {kKpEnd, kKp1}}},        {kKPEN, "KPEN", {{kKpEnter, 0}, {kKpEnter, 0}}},
};
// US and German.
const Keymap kUsDe = {
    {kAD06, "AD06", {{y, Y}, {z, Z}}},
    {kAD11, "AD11", {{kBracketLeft, kBraceLeft}, {kUdiaeresis, kUDiaeresis}}},
    {kAB01, "AB01", {{z, Z}, {y, Y}}},
};
// Russian alone: no Latin letter anywhere.
const Keymap kRu = {
    {kAD01, "AD01", {{kCyrillicShortI, kCyrillicSHORTI}}},
    {kAC09, "AC09", {{kCyrillicDe, kCyrillicDE}}},
    {kAB09, "AB09", {{kCyrillicYu, kCyrillicYU}}},
    {kAB10, "AB10", {{kPeriod, kComma}}},
    {kI120, "I120", {}},  // a key without symbols outside the main block
};
// Russian first, US second; and Greek first, US second.
const Keymap kRuUs = {
    {kAD01, "AD01", {{kCyrillicShortI, kCyrillicSHORTI}, {q, Q}}},
    {kAC09, "AC09", {{kCyrillicDe, kCyrillicDE}, {l, L}}},
};
const Keymap kGrUs = {
    {kAD01, "AD01", {{kSemicolon, kColon}, {q, Q}}},
    {kAC09, "AC09", {{kGreekLamda, kGreekLAMDA}, {l, L}}},
};
const Keymap kGr = {
    {kAD01, "AD01", {{kSemicolon, kColon}}},
    {kAC09, "AC09", {{kGreekLamda, kGreekLAMDA}}},
};

TEST(Keymap, KeycodesOfAVirtualKeyInTheActiveGroup) {
    struct Case {
        const char* What;
        const Keymap& Map;
        std::uint8_t Vk;
        unsigned Group;
        std::vector<Keycode> Codes;
    };
    const Case cases[] = {
        // Two Latin layouts: only the key that is the letter in the active one.
        {"us,fr US: A", kUsFr, 'A', 0, {kAC01}},
        {"us,fr US: Q", kUsFr, 'Q', 0, {kAD01}},
        {"us,fr French: A", kUsFr, 'A', 1, {kAD01}},
        {"us,fr French: Q", kUsFr, 'Q', 1, {kAC01}},
        {"us,fr French: M", kUsFr, 'M', 1, {kAC10}},
        {"us,fr US: M", kUsFr, 'M', 0, {kAB07}},
        {"us,de US: Z", kUsDe, 'Z', 0, {kAB01}},
        {"us,de US: Y", kUsDe, 'Y', 0, {kAD06}},
        {"us,de German: Z", kUsDe, 'Z', 1, {kAD06}},
        // The French digit row has its digits on the second level.
        {"us,fr French: 1", kUsFr, '1', 1, {kAE01}},
        {"us,fr US: 1", kUsFr, '1', 0, {kAE01}},
        // The numeric pad's digit on its second level; Enter on two keys.
        {"numeric pad 1", kUsFr, 0x61, 0, {kKP1}},
        {"Enter", kUsFr, 0x0D, 1, {kRTRN, kKPEN}},
        // A German letter the table has no key for: the first group's key.
        {"us,de German: [", kUsDe, 0xDB, 1, {kAD11}},
        // Non-Latin layouts: the first group with the letter, else the US place.
        {"ru,us Russian: L", kRuUs, 'L', 0, {kAC09}},
        {"ru,us Russian: Q", kRuUs, 'Q', 0, {kAD01}},
        {"ru,us US: L", kRuUs, 'L', 1, {kAC09}},
        {"gr,us Greek: L", kGrUs, 'L', 0, {kAC09}},
        {"ru: L", kRu, 'L', 0, {kAC09}},
        {"ru: Q", kRu, 'Q', 0, {kAD01}},
        // Russian's own full stop sits where the US slash is; the key where
        // the US full stop is gives it too, as on Windows.
        {"ru: .", kRu, 0xBE, 0, {kAB09, kAB10}},
        // Where the layout has no key for it at all: the US place, even when
        // that key gives something else (the Russian full stop).
        {"ru: /", kRu, 0xBF, 0, {kAB10}},
        // Greek has a semicolon where Q is: Ctrl+Q stays there, and so does
        // Ctrl+; with Greek active.
        {"gr: Q", kGr, 'Q', 0, {kAD01}},
        {"gr: ;", kGr, 0xBA, 0, {kAD01}},
        {"gr,us Greek: Q from the US group", kGrUs, 'Q', 0, {kAD01}},
        {"no key", kRu, 0, 0, {}},
        {"a key no keyboard has", kUsFr, 'W', 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeycodesOfVirtualKey(c.Map, c.Vk, c.Group), c.Codes) << c.What;
    }
}

TEST(Keymap, VirtualKeyOfAKeycodeFollowsTheSameRules) {
    struct Case {
        const char* What;
        const Keymap& Map;
        Keycode Code;
        unsigned Group;
        std::uint8_t Vk;
    };
    const Case cases[] = {
        {"us,fr US AD01", kUsFr, kAD01, 0, 'Q'},        {"us,fr French AD01", kUsFr, kAD01, 1, 'A'},
        {"us,fr French AE01", kUsFr, kAE01, 1, '1'},    {"us,de German AB01", kUsDe, kAB01, 1, 'Y'},
        {"ru,us Russian AC09", kRuUs, kAC09, 0, 'L'},   {"ru Russian AC09", kRu, kAC09, 0, 'L'},
        {"ru Russian AB09", kRu, kAB09, 0, 0xBE},       {"gr,us Greek AC09", kGrUs, kAC09, 0, 'L'},
        {"a group past the key's", kRu, kAC09, 3, 'L'}, {"no symbols, no US place", kRu, kI120, 0, 0},
        {"not in the keymap", kRu, 200, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfKeycode(c.Map, c.Code, c.Group), c.Vk) << c.What;
    }
}

TEST(Keymap, AltIsTheModifierThatHoldsAltNotMeta) {
    constexpr KeySym kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7, kMetaR = 0xffe8, kSuperL = 0xffeb,
                     kNumLock = 0xff7f, kScrollLock = 0xff14, kShiftL = 0xffe1, kCapsLock = 0xffe5, kControlL = 0xffe3;
    using Map = std::array<std::vector<KeySym>, 8>;
    constexpr std::uint16_t kMod1 = 1 << 3, kMod2 = 1 << 4, kMod3 = 1 << 5;
    struct Case {
        const char* What;
        Map Syms;
        ModifierMasks Masks;
    };
    const Case cases[] = {
        {"pc: Alt and Meta on Mod1",
         {{{kShiftL}, {kCapsLock}, {kControlL}, {kAltL, kMetaL, kAltR}, {kNumLock}, {}, {kSuperL}, {}}},
         {kMod1, kMod2, 0}},
        {"altwin:meta_win: Meta on Mod4 with Super",
         {{{kShiftL}, {kCapsLock}, {kControlL}, {kAltL, kAltL, kAltR}, {kNumLock}, {}, {kMetaL, kMetaR, kSuperL}, {}}},
         {kMod1, kMod2, 0}},
        {"Meta alone on Mod1, Alt on Mod3", {{{}, {}, {}, {kMetaL}, {kNumLock}, {kAltR}, {}, {}}}, {kMod3, kMod2, 0}},
        {"Alt on two modifiers: the first", {{{}, {}, {}, {}, {}, {kAltL}, {kAltR}, {}}}, {kMod3, 0, 0}},
        {"Alt on Control is no Alt", {{{}, {}, {kAltL}, {}, {}, {}, {}, {}}}, {kMod1, 0, 0}},
        {"Scroll Lock on Mod3, Num Lock nowhere",
         {{{}, {}, {}, {kAltL}, {}, {kScrollLock}, {}, {}}},
         {kMod1, 0, kMod3}},
        {"nothing at all", {}, {kMod1, 0, 0}},
    };
    for (const Case& c : cases) {
        const ModifierMasks got = MasksOfModifierMap(c.Syms);
        EXPECT_EQ(got.Alt, c.Masks.Alt) << c.What;
        EXPECT_EQ(got.NumLock, c.Masks.NumLock) << c.What;
        EXPECT_EQ(got.ScrollLock, c.Masks.ScrollLock) << c.What;
    }
}

TEST(Keymap, LockCombinationsAreEverySubsetOfTheLocksThatExist) {
    constexpr std::uint16_t kLock = 1 << 1, kMod2 = 1 << 4, kMod3 = 1 << 5;
    struct Case {
        const char* What;
        ModifierMasks Masks;
        std::vector<std::uint16_t> Combinations;
    };
    const Case cases[] = {
        {"Caps Lock only", {}, {0, kLock}},
        {"Num Lock on Mod2", {0, kMod2, 0}, {0, kLock, kMod2, kLock | kMod2}},
        {"Num Lock and Scroll Lock",
         {0, kMod2, kMod3},
         {0, kLock, kMod2, kLock | kMod2, kMod3, kLock | kMod3, kMod2 | kMod3, kLock | kMod2 | kMod3}},
        {"both locks on one modifier", {0, kMod2, kMod2}, {0, kLock, kMod2, kLock | kMod2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockCombinations(c.Masks), c.Combinations) << c.What;
    }
}

TEST(Keymap, AChangeOfGrabsTouchesOnlyWhatDiffers) {
    const KeyGrabs before{{kAD01, 4}, {kAD01, 6}, {kAC09, 4}};
    const KeyGrabs after{{kAD01, 4}, {kAC01, 4}, {kAC09, 4}};
    const GrabChange change = ChangeOfGrabs(before, after);
    EXPECT_EQ(change.Take, (KeyGrabs{{kAC01, 4}}));
    EXPECT_EQ(change.Release, (KeyGrabs{{kAD01, 6}}));
    // The same keyboard again (a second keyboard of the same layout): nothing.
    const GrabChange none = ChangeOfGrabs(before, before);
    EXPECT_TRUE(none.Take.empty());
    EXPECT_TRUE(none.Release.empty());
}

}  // namespace
}  // namespace quorvelle::keys
