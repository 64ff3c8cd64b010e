// The inset conversion against a model of its grammar written apart from it:
// spaces, an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; a NUL ends the text. Hexadecimal takes up to
// 32 bits and wraps into the signed range; decimal must fit it; a value below
// 0 is no inset. The model
// checks the digits as a whole and reads them with std::from_chars, not digit
// by digit as the conversion does.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lock/ParseInset.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::optional<std::int32_t> Model(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(start);
    bool negative = false;
    if (StartsWith(rest, "+") || StartsWith(rest, "-")) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    for (const std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (StartsWith(rest, prefix)) {
            base = 16;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    const std::string_view digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (rest.empty() || rest.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
    // Leading zeros change nothing; more significant digits than the widest
    // value in range has are out of range.
    rest.remove_prefix(std::min(rest.find_first_not_of('0'), rest.size() - 1));
    if (rest.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
    std::uint64_t value = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    std::int32_t result = 0;
    if (base == 16) {
        const auto bits = static_cast<std::uint32_t>(negative ? (0x100000000ull - value) : value);
        result = static_cast<std::int32_t>(bits);
    } else {
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
        result =
            static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
    }
    if (result < 0) return std::nullopt;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = quorvelle::TryParseInset(text);
    if (value != Model(text)) std::abort();
    const quorvelle::Result<std::int32_t> parsed = quorvelle::ParseInset(text);
    if (parsed.Ok()) {
        if (!value || *value != parsed.Value()) std::abort();
    } else {
        if (value) std::abort();
        const std::string shown = text.substr(0, text.find('\0'));
        if (parsed.Failed().Message != "'" + shown + "' is not a valid integer value") std::abort();
    }
    // Every integer's decimal form, and its hexadecimal one, read back as it.
    if (value) {
        if (quorvelle::TryParseInset(std::to_string(*value)) != value) std::abort();
        char hex[16] = "$";
        const auto end = std::to_chars(hex + 1, hex + sizeof hex, static_cast<std::uint32_t>(*value), 16).ptr;
        if (quorvelle::TryParseInset(std::string_view(hex, static_cast<std::size_t>(end - hex))) != value) std::abort();
    }
    return 0;
}
