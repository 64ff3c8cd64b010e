/*
 * Checks how a face is chosen for a text: the wanted one stays, with its charset, while it exists
 * and has the glyphs, and otherwise gives way to one that does. The cases about missing glyphs
 * look for a Latin-only face among those installed, so they depend on the fonts of the system they
 * run on.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/FaceChoice.h"

namespace quorvelle::win32 {
namespace {

constexpr const wchar_t* kMissingFace = L"Quorvelle No Such Face";
constexpr const wchar_t* kChinese = L"当前锁定窗口:呼出本窗口快捷键";

TEST(FaceChoiceTest, AMissingFaceNeitherExistsNorCovers) {
    EXPECT_FALSE(FaceExists(kMissingFace));
    EXPECT_FALSE(FaceCovers(kMissingFace, L"a"));
    EXPECT_FALSE(FaceExists(L""));
}

// A face of this system that has Latin letters and no Chinese, as most do.
std::wstring LatinOnlyFace() {
    for (const std::wstring& face : InstalledFaces()) {
        if (FaceCovers(face, L"abc") && !FaceCovers(face, kChinese)) return face;
    }
    // Empty when no installed face qualifies; the two tests that go on to choose a face assert
    // against that first.
    return L"";
}

TEST(FaceChoiceTest, AMissingFaceGivesWayToOneThatExistsAndCovers) {
    // Latin and Chinese in one text, so a substitute that covers only one of the two scripts
    // fails.
    const std::wstring text = std::wstring(L"Author: Ombrelin qv@example.org\r\n") + kChinese;
    const FaceChoice choice = ChooseFace(kMissingFace, GB2312_CHARSET, text);
    EXPECT_NE(choice.Face, kMissingFace);
    EXPECT_TRUE(FaceExists(choice.Face));
    EXPECT_TRUE(FaceCovers(choice.Face, text)) << "chose a face without every glyph";
    // The charset asked for went with the face given up; it must not be carried over to the
    // substitute.
    EXPECT_EQ(choice.Charset, DEFAULT_CHARSET);
}

TEST(FaceChoiceTest, AFaceThatCoversTheTextIsKeptWithItsCharset) {
    const std::wstring latinFace = LatinOnlyFace();
    ASSERT_TRUE(FaceExists(latinFace));
    const FaceChoice choice = ChooseFace(latinFace, ANSI_CHARSET, L"Quorvelle v0.2");
    EXPECT_EQ(choice.Face, latinFace);
    EXPECT_EQ(choice.Charset, ANSI_CHARSET);
}

TEST(FaceChoiceTest, AFaceWithoutTheGlyphsIsPassedOver) {
    const std::wstring latinFace = LatinOnlyFace();
    ASSERT_FALSE(latinFace.empty()) << "no face with Latin letters and no Chinese";
    const FaceChoice choice = ChooseFace(latinFace, ANSI_CHARSET, kChinese);
    EXPECT_NE(choice.Face, latinFace);
    EXPECT_TRUE(FaceCovers(choice.Face, kChinese));
}

TEST(FaceChoiceTest, LineEndsAndTabsNeedNoGlyph) {
    const std::wstring latinFace = LatinOnlyFace();
    EXPECT_TRUE(FaceCovers(latinFace, L"a\r\nb\tc"));
}

}  // namespace
}  // namespace quorvelle::win32
