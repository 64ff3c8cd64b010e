// Text helpers several folders share: trimming a caller's blanks, and the
// length cut of UTF-8 text that never splits a character.
#pragma once

#include <cstddef>
#include <string_view>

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

}  // namespace quorvelle
