// The settings file's text codec: UTF-16 (LE or BE) bytes to and from the text the
// document holds, UTF-8 in which an unpaired surrogate is its own three
// bytes (as WTF-8 has it), so that any sequence of units, valid or not,
// comes back as the same units; and the UTF-8 checks the settings need.
#pragma once

#include <string>
#include <string_view>

namespace quorvelle {

// Whole units only: a last odd byte is the caller's to keep. `bigEndian`
// reads and writes UTF-16 BE instead.
std::string Utf16ToWtf8(std::string_view bytes, bool bigEndian = false);
// Text that holds no WTF-8 (the document never does) gives U+FFFD per byte.
std::string Wtf8ToUtf16(std::string_view text, bool bigEndian = false);

// Strict UTF-8: no surrogates, no overlong forms.
bool IsUtf8(std::string_view text);
bool IsAscii(std::string_view text);
// What is no UTF-8 becomes U+FFFD, a byte at a time.
std::string ValidUtf8(std::string_view text);

}  // namespace quorvelle
