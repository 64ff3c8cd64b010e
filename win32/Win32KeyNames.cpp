#include "win32/Win32KeyNames.h"

#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

std::string Win32KeyNames::SystemKeyName(std::uint8_t key) {
    const LONG lParam = static_cast<LONG>(MapVirtualKeyA(key, 0)) << 16;
    if (lParam == 0) return {};
    char buffer[256] = {};
    if (GetKeyNameTextA(lParam, buffer, 256) <= 0) return {};
    return AnsiToUtf8(buffer);
}

bool Win32KeyNames::SameTextIgnoreCase(std::string_view a, std::string_view b) {
    // Key names and the settings file are ANSI; compare them in that form.
    const std::string ansiA = Utf8ToAnsi(a);
    const std::string ansiB = Utf8ToAnsi(b);
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, ansiA.data(), static_cast<int>(ansiA.size()),
                          ansiB.data(), static_cast<int>(ansiB.size())) == CSTR_EQUAL;
}

std::uint64_t Win32KeyNames::NamesVersion() {
    // MapVirtualKeyA and GetKeyNameTextA answer for this thread's layout.
    return reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(0));
}

}  // namespace quorvelle::win32
