// Conversions at the boundary: UTF-8 inside the program, UTF-16 for what
// the system shows, the ANSI code page for the settings file and the *A calls.
#pragma once

#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace quorvelle::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
// The first `maxUnits` UTF-16 units of `text`, one fewer where the cut would
// split a surrogate pair.
std::wstring CutUtf16(std::wstring_view text, std::size_t maxUnits);

// The settings file stays in the system's ANSI code page, so that files
// written by earlier versions read the same.
class AnsiFileCodec final : public FileTextCodec {
public:
    std::string ToFile(const std::string& utf8) override { return Utf8ToAnsi(utf8); }
    std::string FromFile(const std::string& bytes) override { return AnsiToUtf8(bytes); }
};

}  // namespace quorvelle::win32
