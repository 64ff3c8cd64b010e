// Hot-key codes and their one-line text form ("Shift+Ctrl+Alt+Del"), as kept
// in the settings file. Written once here; a platform supplies only the
// system's key names and its case-ignoring comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelle {

// Low byte: virtual-key code; $2000 Shift, $4000 Ctrl, $8000 Alt; 0 = no key.
using HotKeyCode = std::uint16_t;

constexpr HotKeyCode kCodeShift = 0x2000;
constexpr HotKeyCode kCodeCtrl = 0x4000;
constexpr HotKeyCode kCodeAlt = 0x8000;

constexpr HotKeyCode kDefaultShowKey = 16465;  // Ctrl+Q
constexpr HotKeyCode kDefaultLockKey = 16460;  // Ctrl+L

// The modifiers that go with a key when a code is split.
struct ModifierSet {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    friend bool operator==(const ModifierSet&, const ModifierSet&) = default;
};

// What the text form needs from the system. Texts are UTF-8.
class KeyNameSource {
public:
    virtual ~KeyNameSource() = default;
    // The system's name of a key byte outside the fixed tables; "" for none.
    // Key byte 0 must have no name, so that "" keeps meaning "no key".
    virtual std::string SystemKeyName(std::uint8_t key) = 0;
    // The locale's comparison with case ignored; true only when equal.
    virtual bool SameTextIgnoreCase(std::string_view a, std::string_view b) = 0;
};

struct KeyNameEntry {
    std::uint8_t Key;
    const char* Name;
};
// The 15 fixed key names (the three prefixes are below).
// Constant-initialized where it is defined, which clang-tidy cannot see here.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const KeyNameEntry KeyNames[15];
constexpr std::string_view kShiftPrefix = "Shift+";
constexpr std::string_view kCtrlPrefix = "Ctrl+";
constexpr std::string_view kAltPrefix = "Alt+";
constexpr std::string_view kCaretPrefix = "^";  // read as Ctrl, never written

// The name of a key byte alone: fixed table, digits, letters, numeric pad,
// function keys, else the system's name.
std::string KeyByteName(std::uint8_t key, KeyNameSource& names);

std::string HotKeyCodeToText(HotKeyCode code, KeyNameSource& names);
HotKeyCode TextToHotKeyCode(std::string_view text, KeyNameSource& names);

// A code split into its key (code AND $1FFF) and its modifiers (bits 13 to 15).
struct SplitCode {
    std::uint16_t Key = 0;
    ModifierSet Modifiers;
};
SplitCode SplitHotKeyCode(HotKeyCode code);

}  // namespace quorvelle
