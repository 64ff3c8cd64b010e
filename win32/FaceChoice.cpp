/*
 * Finds fonts by asking GDI: enumeration tells which families are installed, and a trial font
 * selected into the screen's device context tells what name, glyphs and line height the mapper
 * really gives. The choosers take the first candidate that passes, and FittedHeight measures a
 * face already chosen. Nothing is kept between calls, so each asks the system afresh.
 */
#include "win32/FaceChoice.h"

#include <vector>

#include "win32/Handles.h"

namespace quorvelle::win32 {

namespace {

constexpr const wchar_t* kFallbackFace = L"Microsoft YaHei UI";
constexpr const wchar_t* kLatinFaces[] = {L"Tahoma", L"Segoe UI", L"Liberation Sans", L"DejaVu Sans"};

// Empty when the system gives no metrics; FaceExists turns an empty name down, so ChooseFace moves
// on to the installed faces.
std::wstring MessageFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
    return metrics.lfMessageFont.lfFaceName;
}

}  // namespace

std::vector<std::wstring> InstalledFaces() {
    // In the order the system lists them; names starting with "@" are the
    // vertical forms of CJK fonts.
    std::vector<std::wstring> faces;
    // With no name and DEFAULT_CHARSET the system reports a family once for each charset it has,
    // hence the search for duplicates below.
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    const WindowDc screen(nullptr);
    IgnoreResult(EnumFontFamiliesExW(
        screen.Get(), &query,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) -> int {
            auto& found = *reinterpret_cast<std::vector<std::wstring>*>(list);
            const std::wstring face = font->lfFaceName;
            if (!face.empty() && face[0] != L'@') {
                bool seen = false;
                for (const std::wstring& f : found) seen = seen || f == face;
                if (!seen) found.push_back(face);
            }
            return 1;
        },
        reinterpret_cast<LPARAM>(&faces), 0));
    return faces;
}

bool FaceExists(const std::wstring& face) {
    // LF_FACESIZE is 32 with the terminator, so at most 31 characters fit. copy() writes no
    // terminator; the zeroed query supplies it.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    const WindowDc screen(nullptr);
    IgnoreResult(EnumFontFamiliesExW(
        screen.Get(), &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM any) -> int {
            *reinterpret_cast<bool*>(any) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0));
    return found;
}

bool FaceCovers(const std::wstring& face, std::wstring_view text) {
    std::wstring shown;
    for (wchar_t c : text) {
        if (c >= L' ') shown += c;  // line ends and tabs draw no glyph
    }
    const Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
    if (!font) return false;
    const WindowDc screen(nullptr);
    HDC dc = screen.Get();
    // Declared after the font, so destroyed before it: the old font is back in the context when
    // this one is deleted.
    const Selected selected(dc, font.get());
    // The mapper may have put another face in its place: that one is not it.
    wchar_t drawnFace[LF_FACESIZE] = {};
    bool covers = GetTextFaceW(dc, LF_FACESIZE, drawnFace) > 0 && _wcsicmp(drawnFace, face.c_str()) == 0;
    if (covers && !shown.empty()) {
        std::vector<WORD> glyphs(shown.size());
        covers = GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                                  GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
        // 0xFFFF is the mark GGI_MARK_NONEXISTING_GLYPHS leaves for a character without a glyph;
        // one is enough to fail the face.
        for (WORD g : glyphs) covers = covers && g != 0xFFFF;
    }
    return covers;
}

FaceChoice ChooseFace(const std::wstring& requested, BYTE requestedCharset, std::wstring_view text) {
    const auto fits = [text](const std::wstring& face) { return FaceExists(face) && FaceCovers(face, text); };
    if (fits(requested)) return FaceChoice{requested, requestedCharset};
    // Any charset the face has: naming one it lacks would let the mapper
    // swap the face again.
    for (const std::wstring& face : {std::wstring(kFallbackFace), MessageFace()}) {
        // Marked as a substitute, so Height(12) gives 12, the whole line, where the requested face
        // gets -12.
        if (fits(face)) return FaceChoice{face, DEFAULT_CHARSET, true};
    }
    for (const std::wstring& face : InstalledFaces()) {
        if (FaceCovers(face, text)) return FaceChoice{face, DEFAULT_CHARSET, true};
    }
    return FaceChoice{requested, requestedCharset};
}

FaceChoice ChooseLatinFace(std::wstring_view text) {
    for (const wchar_t* face : kLatinFaces) {
        if (FaceExists(face) && FaceCovers(face, text)) return FaceChoice{face, DEFAULT_CHARSET};
    }
    return {};
}

// CreateFontW takes a negative height as the character's and a positive one as the line's. For 12
// pixels, -12 is tried first; if its line measures 15, then 12, 11 and so on down to 7, and
// failing those 6 is returned unmeasured.
LONG FittedHeight(const FaceChoice& face, int pixels, int weight) {
    const auto line = [&face, weight](LONG height) {
        const Font font(CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, face.Charset, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                    face.Face.c_str()));
        // A font that cannot be made or measured counts as 0 high, which passes as fitting and
        // ends the search.
        if (!font) return LONG{0};
        const WindowDc screen(nullptr);
        const Selected selected(screen.Get(), font.get());
        TEXTMETRICW metrics{};
        if (!GetTextMetricsW(screen.Get(), &metrics)) return LONG{0};
        return metrics.tmAscent + metrics.tmDescent;
    };
    if (line(-pixels) <= pixels) return -pixels;
    // A line height the mapper may still round up: asked smaller until the
    // measured line fits.
    for (LONG height = pixels; height > pixels / 2; --height) {
        if (line(height) <= pixels) return height;
    }
    return pixels / 2;
}

}  // namespace quorvelle::win32
