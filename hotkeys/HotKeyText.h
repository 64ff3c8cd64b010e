// Hot-key codes and their one-line text form ("Shift+Ctrl+Alt+Del"), as kept
// in the settings file. Written once here; a platform supplies only the
// system's key names and its case-ignoring comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelle {

// Low byte: virtual-key code; $2000 Shift, $4000 Ctrl, $8000 Alt; 0 = no key.
using TShortCut = std::uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

constexpr TShortCut kDefaultShowKey = 16465;  // Ctrl+Q
constexpr TShortCut kDefaultLockKey = 16460;  // Ctrl+L

struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    friend bool operator==(const TShiftState&, const TShiftState&) = default;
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
extern const KeyNameEntry KeyNames[15];
constexpr std::string_view kShiftPrefix = "Shift+";
constexpr std::string_view kCtrlPrefix = "Ctrl+";
constexpr std::string_view kAltPrefix = "Alt+";
constexpr std::string_view kCaretPrefix = "^";  // read as Ctrl, never written

// The name of a key byte alone: fixed table, digits, letters, numeric pad,
// function keys, else the system's name.
std::string KeyByteName(std::uint8_t key, KeyNameSource& names);

std::string HotKeyCodeToText(TShortCut code, KeyNameSource& names);
TShortCut TextToHotKeyCode(std::string_view text, KeyNameSource& names);

// Key = code AND $1FFF; the modifier set from bits 13 to 15.
void SplitHotKeyCode(TShortCut code, std::uint16_t& key, TShiftState& shift);

// RegisterHotKey's modifier flags.
constexpr std::uint32_t MOD_ALT_FLAG = 1;
constexpr std::uint32_t MOD_CONTROL_FLAG = 2;
constexpr std::uint32_t MOD_SHIFT_FLAG = 4;
std::uint32_t ModifierFlags(const TShiftState& shift);

}  // namespace quorvelle
