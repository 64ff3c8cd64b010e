// Text helpers several folders share: trimming a caller's blanks, the
// length cut of UTF-8 text that never splits a character, and the reading of
// one UTF-8 character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quorvelle {

// Space and tab: the blanks of the settings file's reading rules.
constexpr std::string_view kSpaceAndTab = " \t";

// `text` without the characters of `blanks` at either end. Each caller keeps
// its own set: a desktop entry's lines also drop a CR, the settings file's
// do not.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks = kSpaceAndTab) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The first `maxBytes` bytes of UTF-8 text, fewer where the cut would fall
// inside a character: it goes back to where that character starts.
constexpr std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// One character of UTF-8 at `i`: its code point and length, or length 0
// when the bytes there are no character (overlong forms included).
// `surrogates` lets a surrogate's own three bytes through, as the text of a
// UTF-16 file holds them.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view s, std::size_t i, bool surrogates = false);

}  // namespace quorvelle
