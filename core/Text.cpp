/*
 * Takes the sequence length from the lead byte, gathers six bits from each continuation byte, then
 * checks the value's range.
 */
#include "core/Text.h"

namespace quorvelle {

std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view s, std::size_t i, bool surrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // Read before any bounds check, so `i` must be below s.size().
    const unsigned char c = byte(i);
    if (c < 0x80) return {c, 1};
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + length > s.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 gives 0, below the 0x800 that three bytes must reach; F4 90 80 80 gives 0x110000,
    // past the last code point.
    if (cp < min || cp > 0x10FFFF) return {0, 0};
    if (!surrogates && cp >= 0xD800 && cp <= 0xDFFF) return {0, 0};
    return {cp, length};
}

}  // namespace quorvelle
