/*
 * Turns an inset's text into a non-negative 32-bit number in one pass from left to right: spaces,
 * sign, base prefix, digits. TryParseInset holds all the rules for what counts as a number.
 * ParseInset calls it and adds only the error text.
 */
#include "lock/ParseInset.h"

#include <utility>

namespace quorvelle {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> TryParseInset(std::string_view text) {
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;  // no digit at all

    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        // The limit check after each digit keeps the value within 32 bits before the next step, so
        // the 64-bit product cannot overflow however long the text is.
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Hexadecimal may use all 32 bits; decimal must fit the signed range.
        const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
        if (value > limit) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Unsigned negation wraps modulo 2^32: "-$FFFFFFFF" becomes 1 and is accepted, while
    // "$FFFFFFFF" without a sign becomes -1 and is refused below.
    if (negative) bits = 0u - bits;
    const auto inset = static_cast<std::int32_t>(bits);
    if (inset < 0) return std::nullopt;
    return inset;
}

Result<std::int32_t> ParseInset(std::string_view text) {
    if (auto value = TryParseInset(text)) return *value;
    // The message quotes just the part before a NUL, the same part that was parsed.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    // Appended, not `"'" + std::string(text)`: GCC 12 warns falsely on that
    // form under the package's hardening flags (-Wrestrict).
    std::string message(1, '\'');
    message.append(text).append("' is not a valid integer value");
    return Error{std::move(message)};
}

}  // namespace quorvelle
