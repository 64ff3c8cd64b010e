// Comparison without regard to ASCII case, as the settings file compares its
// names: other bytes (UTF-8 included) must match exactly.
#pragma once

#include <algorithm>
#include <string_view>

namespace quorvelle {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace quorvelle
