// The form's faces as the system gives them, in the prefixes of the tests:
// one that names no face for SimSun (as a fresh Wine prefix), one that
// replaces SimSun by another face: every text must be drawn in a face that
// exists, has all its glyphs and lets the text fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/FormLayout.h"
#include "form/MainForm.h"
#include "tests/unit/win32/ChildWindows.h"
#include "text/Script.h"
#include "win32/AppWindow.h"
#include "win32/MainWindow.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

using quorvelle::test::Children;

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

bool FamilyListed(HDC dc, const std::wstring& face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM any) -> int {
            *reinterpret_cast<bool*>(any) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// How far right the ink of a line of `text`, drawn unclipped in the font
// selected in `like`, reaches: some glyphs draw past their advance.
LONG InkRight(HDC like, const std::wstring& text, const RECT& need) {
    const int width = (need.right - need.left) + (need.bottom - need.top) * 2;
    const int height = (need.bottom - need.top) * 2;
    HDC dc = CreateCompatibleDC(like);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldPage = SelectObject(dc, page);
    HGDIOBJ oldFont = SelectObject(dc, GetCurrentObject(like, OBJ_FONT));
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
    GdiFlush();
    LONG right = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) right = std::max<LONG>(right, x + 1);
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPage);
    DeleteObject(page);
    DeleteDC(dc);
    return right;
}

struct Drawn {
    std::wstring Face;
    bool Listed = false;
    bool Covered = false;
    bool Fits = false;
    std::string Detail;
};

// How the control's text comes out in the face its font gives.
Drawn HowDrawn(HWND control, const std::wstring& text) {
    Drawn drawn;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    drawn.Face = face;
    drawn.Listed = FamilyListed(dc, drawn.Face);
    std::wstring shown;
    for (wchar_t c : text) {
        if (c >= L' ' && c != L'&') shown += c;
    }
    std::vector<WORD> glyphs(shown.size());
    drawn.Covered = GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                                     GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    for (WORD g : glyphs) drawn.Covered = drawn.Covered && g != 0xFFFF;
    // Where the ink of a line of this text reaches below the line's top:
    // the deepest glyph's lowest row, counted from the baseline.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    LONG inkBottom = 0;
    LONG inkRight = 0;
    for (wchar_t c : shown) {
        GLYPHMETRICS glyph{};
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        if (GetGlyphOutlineW(dc, c, GGO_METRICS, &glyph, 0, nullptr, &identity) == GDI_ERROR) continue;
        inkBottom = std::max<LONG>(inkBottom,
                                   metrics.tmAscent - glyph.gmptGlyphOrigin.y + static_cast<LONG>(glyph.gmBlackBoxY));
    }
    RECT area;
    GetClientRect(control, &area);
    const bool multiline = ClassOf(control) == L"Edit" && (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE);
    if (multiline) SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    RECT need{0, 0, area.right - area.left, 0};
    DrawTextW(dc, text.c_str(), -1, &need,
              DT_CALCRECT | (multiline ? DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX : DT_SINGLELINE));
    inkRight = need.right - need.left;
    if (!multiline) inkRight = std::max(inkRight, InkRight(dc, text, need));
    const LONG lines = multiline ? std::max<LONG>(1, (need.bottom - need.top) / metrics.tmHeight) : 1;
    // The last line's ink inside the area; a line's empty leading below it may be cut.
    const LONG inkDepth = (lines - 1) * metrics.tmHeight + inkBottom;
    drawn.Fits = inkRight <= area.right - area.left && inkDepth <= area.bottom - area.top;
    drawn.Detail = "ink " + std::to_string(inkRight) + "x" + std::to_string(inkDepth) + " in " +
                   std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) + ", lines " +
                   std::to_string(lines) + " of " + std::to_string(metrics.tmHeight);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return drawn;
}

std::wstring FaceOf(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return face;
}

bool IsLatinFace(const std::wstring& face) {
    for (const wchar_t* latin : {L"Tahoma", L"Segoe UI", L"Liberation Sans", L"DejaVu Sans"}) {
        if (_wcsicmp(face.c_str(), latin) == 0) return true;
    }
    return false;
}

// Every text of the form in `language` at `dpi`: in a face that exists, has
// its glyphs, and whose ink stays inside the control.
void ExpectEveryTextWhole(Language language, UINT dpi) {
    const bool english = language == Language::English;
    SCOPED_TRACE(std::to_string(dpi) + (english ? " dpi, English" : " dpi, Chinese"));
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, kAppTitle);
    MainWindow window(instance, app);
    RECT suggested{40, 30, 500, 400};
    SendMessageW(window.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    window.SetLanguage(language);
    // The texts the form gives its labels and memo as it is created.
    window.SetTitleText(std::string(kAppTitle) + " v" + kVersion);
    window.SetIntroText(std::string(TextOf(TextId::Intro, language)));
    window.SetAuthorText(std::string(TextOf(TextId::Author, language)));
    window.SetEMailText(std::string(TextOf(TextId::EMail, language)));
    window.SetLockCaption(std::string(TextOf(TextId::NoLockedWindow, language)));
    int checked = 0;
    for (HWND control : Children(window.Hwnd())) {
        wchar_t buffer[512] = {};
        GetWindowTextW(control, buffer, 512);
        const std::wstring text = buffer;
        // The panels' captions lie hidden behind what they hold.
        if (text.empty() || ClassOf(control) == L"QuorvellePanel") continue;
        const Drawn drawn = HowDrawn(control, text);
        const std::string what = Narrow(ClassOf(control) + L" \"" + text.substr(0, 16) + L"\" in " + drawn.Face);
        EXPECT_TRUE(drawn.Listed) << what << ": no such face";
        EXPECT_TRUE(drawn.Covered) << what << ": glyphs missing";
        EXPECT_TRUE(drawn.Fits) << what << ": cut, " << drawn.Detail;
        // Latin text alone is drawn in a Latin face in either language (a
        // CJK face draws it with strokes missing); the title keeps its own.
        if (!NeedsCjkFace(Narrow(text)) && text.rfind(Widen(kAppTitle), 0) != 0) {
            EXPECT_TRUE(IsLatinFace(drawn.Face)) << what << ": Latin text not in a Latin face";
        }
        if (english) {
            EXPECT_FALSE(NeedsCjkFace(Narrow(text))) << what;
        }
        ++checked;
    }
    EXPECT_GE(checked, 14);  // every label, button and edit with a text
    // The hot-key edits show a key in the system's Latin key names; with no
    // key, the system's word for none, which may be Chinese.
    for (const FormControl edit : {FormControl::hkShow, FormControl::hkLock, FormControl::hkFree}) {
        const std::wstring face = FaceOf(window.ControlHwnd(edit));
        EXPECT_EQ(IsLatinFace(face), edit != FormControl::hkFree) << static_cast<int>(edit) << " in " << Narrow(face);
    }
}

constexpr UINT kDpis[] = {96, 120, 144, 192};

TEST(FormFaces, AControlsFaceFollowsItsTextWhenTheTextChanges) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, kAppTitle);
    MainWindow window(instance, app);
    HWND caption = window.ControlHwnd(FormControl::lblLockCaption);
    HWND edit = window.ControlHwnd(FormControl::hkShow);
    // A locked window's title, whatever its script.
    window.SetLockCaption("Notepad");
    EXPECT_TRUE(IsLatinFace(FaceOf(caption))) << Narrow(FaceOf(caption));
    window.SetLockCaption("\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC");  // 记事本
    EXPECT_FALSE(IsLatinFace(FaceOf(caption))) << Narrow(FaceOf(caption));
    window.SetShowKey(0);
    EXPECT_FALSE(IsLatinFace(FaceOf(edit))) << Narrow(FaceOf(edit));
    window.SetShowKey(kDefaultShowKey);
    EXPECT_TRUE(IsLatinFace(FaceOf(edit))) << Narrow(FaceOf(edit));
    // Typed into an inset's edit: its text decides as it changes.
    HWND inset = window.ControlHwnd(FormControl::edtTH);
    SetWindowTextW(inset, L"\u4E8C\u5341");  // 二十
    EXPECT_FALSE(IsLatinFace(FaceOf(inset))) << Narrow(FaceOf(inset));
    SetWindowTextW(inset, L"20");
    EXPECT_TRUE(IsLatinFace(FaceOf(inset))) << Narrow(FaceOf(inset));
}

TEST(FormFaces, EveryTextIsDrawnInAFaceThatExistsHasItsGlyphsAndFitsAtEveryDpi) {
    for (const UINT dpi : kDpis) ExpectEveryTextWhole(Language::Chinese, dpi);
}

// Run again in a prefix where SimSun is another face under SimSun's name.
TEST(FormFaces, EnglishIsDrawnInALatinFaceFittedByItsLineAtEveryDpi) {
    for (const UINT dpi : kDpis) ExpectEveryTextWhole(Language::English, dpi);
}

}  // namespace
}  // namespace quorvelle::win32
