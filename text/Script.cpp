#include "text/Script.h"

#include <cstdint>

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

// The code point starting at `at`, and how many bytes it takes; 0 bytes for
// a sequence that is no UTF-8.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t need = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        need = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3;
        c = lead & 0x07;
    } else {
        length = 0;
        return 0;
    }
    if (at + need >= text.size()) {
        length = 0;
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    length = need + 1;
    return c;
}

}  // namespace

bool IsCjkCodePoint(char32_t c) {
    for (const Range& r : kCjkRanges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

bool NeedsCjkFace(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t c = Decode(text, at, length);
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
