/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, with UTF-16 as the hub: UTF-8 to
 * ANSI and back each take two steps through it.
 */
#include "win32/TextCodec.h"

#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

// The first call only measures and the second fills; with an explicit length, no terminator is
// needed or counted.
std::wstring ToWide(UINT codePage, std::string_view text) {
    // The system call fails on a zero length, so empty text returns early.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), n);
    return out;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
    return ToWide(CP_UTF8, utf8);
}
std::string Narrow(std::wstring_view wide) {
    return FromWide(CP_UTF8, wide);
}
std::string Utf8ToAnsi(std::string_view utf8) {
    // Characters the ANSI code page lacks are replaced, so a round trip can lose text.
    return FromWide(CP_ACP, Widen(utf8));
}
std::string AnsiToUtf8(std::string_view ansi) {
    return Narrow(ToWide(CP_ACP, ansi));
}

std::wstring CutUtf16(std::wstring_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return std::wstring(text);
    // With maxUnits 4 and a pair at indexes 3 and 4, n drops to 3.
    std::size_t n = maxUnits;
    // A high surrogate last would lose its partner.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::wstring(text.substr(0, n));
}

}  // namespace quorvelle::win32
