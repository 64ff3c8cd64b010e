#include "text/Script.h"

#include "core/Text.h"

namespace quorvelle {
namespace {

struct Range {
    char32_t first, last;
};

// Blocks a Latin interface face has no glyphs for, in Unicode order.
constexpr Range kCjkRanges[] = {
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x2E80, 0x2FDF},    // CJK and Kangxi radicals
    {0x2FF0, 0x9FFF},    // ideographic description, CJK symbols and punctuation, kana, bopomofo, Han
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7FF},    // Hangul syllables, Jamo extended B
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE1F},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
    {0xFF00, 0xFFEF},    // half-width and full-width forms
    {0x1B000, 0x1B16F},  // kana supplement and extended
    {0x20000, 0x3FFFF},  // the supplementary ideographic planes
};

}  // namespace

bool IsCjkCodePoint(char32_t c) {
    for (const Range& r : kCjkRanges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

bool NeedsCjkFace(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = DecodeUtf8(text, at);
        if (length == 0) {
            ++at;  // a stray byte: passed over
            continue;
        }
        if (IsCjkCodePoint(c)) return true;
        at += length;
    }
    return false;
}

}  // namespace quorvelle
