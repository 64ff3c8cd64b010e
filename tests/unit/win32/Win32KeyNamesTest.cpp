/*
 * Holds the key name look-up against a slow reference that names the key bytes one by one. Both
 * get the names the current keyboard layout gives, altered spellings of them and some fixed texts,
 * so no expected key byte is written down and the test suits any layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hotkeys/HotKeyText.h"
#include "win32/Win32.h"
#include "win32/Win32KeyNames.h"

namespace quorvelle::win32 {
namespace {

// The look-up as it was: every key byte named again by the layout and
// compared in turn.
std::uint8_t KeyByteNamedInTurn(const std::string& text, KeyNameSource& names) {
    if (text.empty()) return 0;
    // Upwards, so of two keys with one name the lower byte wins. Bytes below 8 are never found,
    // and 0 means no match.
    for (unsigned k = 8; k <= 255; ++k) {
        if (names.SameTextIgnoreCase(text, HotKeyCodeToText(static_cast<HotKeyCode>(k), names))) {
            return static_cast<std::uint8_t>(k);
        }
    }
    return 0;
}

TEST(Win32KeyNames, LookUpFindsWhatTheLayoutsNamesInTurnFind) {
    Win32KeyNames names;
    EXPECT_EQ(names.NamesVersion(), reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(0)));
    int named = 0;
    for (unsigned k = 0; k <= 255; ++k) {
        const std::string name = KeyByteName(static_cast<std::uint8_t>(k), names);
        if (!name.empty() && names.SystemKeyName(static_cast<std::uint8_t>(k)) == name) ++named;
        std::string lower = name;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // A byte without a name still gives useful texts here: empty, a lone space and "x".
        for (const std::string& text : {name, lower, name + " ", name + "x"}) {
            EXPECT_EQ(KeyByteOfName(text, names), KeyByteNamedInTurn(text, names)) << '"' << text << '"';
        }
    }
    EXPECT_GT(named, 0);  // the layout names keys outside the fixed tables
    for (const char* text : {"", " ", "ctrl+q", "Shift", "num 5", "F25", "\xC3\xA4", "\xFF"}) {
        EXPECT_EQ(KeyByteOfName(text, names), KeyByteNamedInTurn(text, names)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace quorvelle::win32
