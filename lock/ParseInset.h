// The text-to-integer conversion the insets go through: leading spaces, an
// optional sign, decimal digits or hexadecimal after "$", "x", "X", "0x" or
// "0X". Hexadecimal takes up to 32 bits and wraps into the signed range, as
// the earlier Windows releases of Quorvelle read it, so that a settings file
// written for them keeps its insets ("$FFFFFFFF" is -1); anything else out of
// range is an error. An inset is never negative: a negative value (in either
// form) is refused as a text that is no number is, since it would let the
// cursor out past the window's edges.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Error.h"

namespace quorvelle {

// nullopt for an empty text, a stray character, an overflow or a value below 0. A NUL ends
// the text, as it did for those releases, whose conversion saw a C string:
// a value with a NUL in it keeps the inset it gave there.
std::optional<std::int32_t> TryParseInset(std::string_view text);

// The value, or Error("'<text>' is not a valid integer value").
Result<std::int32_t> ParseInset(std::string_view text);

}  // namespace quorvelle
