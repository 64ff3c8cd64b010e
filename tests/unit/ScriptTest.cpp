// Which texts the form draws in a CJK face and which in a Latin one.
#include <gtest/gtest.h>

#include <string>

#include "form/FormLayout.h"
#include "text/Script.h"
#include "text/Texts.h"

namespace quorvelle {
namespace {

TEST(Script, ATextNeedsACjkFaceWhenAnyOfItsCharactersIsCjk) {
    const struct {
        const char* Text;
        bool Cjk;
    } cases[] = {
        {"", false},
        {"Author: Ombrelin", false},
        {"qv@example.org", false},
        {"Ctrl + Q", false},
        {"20", false},
        {"Quorvelle v0.3", false},
        {"Caf\xC3\xA9 \xE2\x80\x9C"
         "quoted\xE2\x80\x9D \xE2\x80\x94 ok",
         false},                          // é, curly quotes, a dash
        {"\xC3\x97", false},              // ×
        {"\xE6\x97\xA0", true},           // 无, a Han ideograph
        {"Diablo II\xEF\xBC\x9F", true},  // a full-width question mark
        {"\xE3\x80\x80", true},           // the ideographic space
        {"\xE3\x81\x82", true},           // あ, hiragana
        {"\xED\x95\x9C", true},           // 한, a Hangul syllable
        {"\xF0\xA0\x80\x80", true},       // U+20000, ideographic plane
        {"\xEF\xBD\xB1", true},           // ｱ, half-width katakana
        {"abc \xE9\x94\x81", true},       // Latin, then 锁
        {"\xE9\x94", false},              // a cut sequence
        {"\xFF\xE9\x94\x81", true},       // a stray byte before 锁
        {"\x80\x80\x80", false},          // continuation bytes alone
        {"\xE9\x94x", false},             // a sequence broken by 'x'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NeedsCjkFace(c.Text), c.Cjk) << c.Text;
    }
}

TEST(Script, TheBlocksEndWhereTheyEnd) {
    const struct {
        char32_t CodePoint;
        bool Cjk;
    } cases[] = {
        {U'A', false},   {0x10FF, false},  {0x1100, true},  {0x11FF, true},  {0x1200, false},  {0x2E7F, false},
        {0x2E80, true},  {0x3000, true},   {0x4E00, true},  {0x9FFF, true},  {0xA000, false},  {0xABFF, false},
        {0xAC00, true},  {0xD7FF, true},   {0xE000, false}, {0xFE0F, false}, {0xFE10, true},   {0xFE6F, true},
        {0xFE70, false}, {0xFF01, true},   {0xFFEF, true},  {0xFFF0, false}, {0x1F600, false}, {0x20000, true},
        {0x3FFFF, true}, {0x40000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCjkCodePoint(c.CodePoint), c.Cjk) << std::hex << static_cast<unsigned>(c.CodePoint);
    }
}

TEST(Script, TheFormsLatinLinesAreLatinAloneAndItsChineseLinesAreNot) {
    // The lines a Chinese face drew with strokes missing: Latin in both languages.
    for (const Language language : {Language::Chinese, Language::English}) {
        EXPECT_FALSE(NeedsCjkFace(TextOf(TextId::Author, language)));
        EXPECT_FALSE(NeedsCjkFace(TextOf(TextId::EMail, language)));
        EXPECT_FALSE(NeedsCjkFace(TextOf(TextId::DefaultTitleHeight, language)));
        EXPECT_FALSE(NeedsCjkFace(TextOf(TextId::DefaultBorderWidth, language)));
    }
    EXPECT_TRUE(NeedsCjkFace(TextOf(TextId::Intro, Language::Chinese)));
    EXPECT_FALSE(NeedsCjkFace(TextOf(TextId::Intro, Language::English)));
    for (const ControlLayout& l : kFormLayout) {
        if (l.text == TextId::None) continue;
        EXPECT_FALSE(NeedsCjkFace(ControlText(l.control, Language::English))) << l.name;
    }
    EXPECT_TRUE(NeedsCjkFace(ControlText(FormControl::lblShowKey, Language::Chinese)));
}

}  // namespace
}  // namespace quorvelle
