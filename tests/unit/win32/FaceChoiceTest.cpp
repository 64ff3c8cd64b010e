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

TEST(FaceChoiceTest, EnglishGetsALatinFaceThatExists) {
    const FaceChoice latin = ChooseLatinFace(L"Show window key: Hold to free");
    ASSERT_FALSE(latin.Face.empty()) << "none of the Latin faces";
    EXPECT_TRUE(FaceExists(latin.Face));
    EXPECT_FALSE(FaceCovers(latin.Face, kChinese)) << latin.Face.c_str();
    // Text no Latin face has: none is chosen.
    EXPECT_TRUE(ChooseLatinFace(kChinese).Face.empty());
}

// The line (ascent and descent) of `face` asked for at `height`.
LONG MeasuredLine(const FaceChoice& face, LONG height) {
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, face.Charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.Face.c_str());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return metrics.tmAscent + metrics.tmDescent;
}

TEST(FaceChoiceTest, AFaceIsFittedByTheLineItMeasures) {
    // A Latin face, and a Chinese face whose line is taller than its
    // characters: each line at most the pixels asked for, and no smaller
    // than it need be.
    for (const FaceChoice& face : {ChooseLatinFace(L"a"), FaceChoice{L"WenQuanYi Zen Hei", DEFAULT_CHARSET}}) {
        ASSERT_TRUE(FaceExists(face.Face)) << face.Face.c_str();
        for (const int pixels : {12, 15, 18, 24}) {
            const LONG height = FittedHeight(face, pixels, FW_NORMAL);
            EXPECT_LE(MeasuredLine(face, height), pixels) << face.Face.c_str() << " " << pixels;
            if (MeasuredLine(face, -pixels) <= pixels) {
                EXPECT_EQ(height, -pixels) << face.Face.c_str() << " " << pixels;
            } else if (height < pixels) {
                EXPECT_GT(MeasuredLine(face, height + 1), pixels) << face.Face.c_str() << " " << pixels;
            }
        }
    }
}

}  // namespace
}  // namespace quorvelle::win32
