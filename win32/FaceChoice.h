// The face the form draws its texts in: one the system has and that has a
// glyph for every character of those texts, so no text shows as boxes
// where the face asked for is missing (a fresh Wine prefix has no SimSun).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/Win32.h"

namespace quorvelle::win32 {

struct FaceChoice {
    std::wstring Face;
    BYTE Charset = DEFAULT_CHARSET;
    bool Substitute = false;  // not the face asked for
    // The font height for a layout drawn for `pixels`-high characters of the
    // face asked for. A substitute gets that as its line's whole height:
    // with its own ascent and descent its lines would outgrow the layout's
    // and lose their foot.
    LONG Height(int pixels) const { return Substitute ? pixels : -pixels; }
};

// Every font family the system has, each once, vertical forms left out.
std::vector<std::wstring> InstalledFaces();
// Whether the system has a font family of this name.
bool FaceExists(const std::wstring& face);
// Whether the face, as the font mapper gives it for this name, has a glyph
// for every character of `text` (control characters aside). Font linking is
// not counted: the face alone must cover the text.
bool FaceCovers(const std::wstring& face, std::wstring_view text);

// The first of: `requested` (in its own charset), "Microsoft YaHei UI", the
// system's message font, any installed face, that exists and covers `text`.
// None does: `requested`, and the font mapper does what it can.
FaceChoice ChooseFace(const std::wstring& requested, BYTE requestedCharset, std::wstring_view text);

// English text is drawn in a Latin face, whatever face stands in for SimSun:
// the first of Tahoma, Segoe UI, Liberation Sans and DejaVu Sans that exists
// and covers `text`. None does: an empty Face.
FaceChoice ChooseLatinFace(std::wstring_view text);

// The height to ask of `face` so that its line, ascent and descent as the
// system measures them, is at most `pixels` high: the character height where
// the face's line fits in that, else the largest line height that does.
LONG FittedHeight(const FaceChoice& face, int pixels, int weight);

}  // namespace quorvelle::win32
