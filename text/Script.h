// Which texts need a CJK face: the form draws text of Latin letters, digits
// and signs alone in a Latin face, and anything with Chinese, Japanese or
// Korean characters in a face that has them (a CJK face's Latin is often
// drawn thin or with strokes missing at the form's size).
#pragma once

#include <string_view>

namespace quorvelle {

// Whether a code point is a CJK character: Han ideographs, kana, Hangul,
// bopomofo, CJK punctuation and symbols, full-width and half-width forms.
bool IsCjkCodePoint(char32_t c);

// Whether UTF-8 `text` holds a character that needs a CJK face. Bytes that
// are no UTF-8 count as no such character.
bool NeedsCjkFace(std::string_view text);

}  // namespace quorvelle
