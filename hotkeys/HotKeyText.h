// Hot-key codes and their one-line text form ("Shift+Ctrl+Alt+Del"), as kept
// in the settings file. Written once here; a platform supplies only the
// system's key names and its case-ignoring comparison.
#pragma once

#include <cstdint>
#include <memory>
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

class KeyNameTable;

// What the text form needs from the system. Texts are UTF-8.
class KeyNameSource {
public:
    virtual ~KeyNameSource() = default;
    // The system's name of a key byte outside the fixed tables; "" for none.
    // Key byte 0 must have no name, so that "" keeps meaning "no key".
    virtual std::string SystemKeyName(std::uint8_t key) = 0;
    // The locale's comparison with case ignored; true only when equal.
    virtual bool SameTextIgnoreCase(std::string_view a, std::string_view b) = 0;
    // A text that any two texts SameTextIgnoreCase finds equal share, by
    // which a name is looked up. One text for all (as here) compares the
    // whole key range, for a comparison no simple folding matches.
    virtual std::string LookUpForm(std::string_view /*text*/) { return {}; }
    // Changes whenever SystemKeyName may answer otherwise (another keyboard
    // layout); the names kept for look-ups are then read again.
    virtual std::uint64_t NamesVersion() { return 0; }

private:
    friend const KeyNameTable& NameTableOf(KeyNameSource& names);
    // Every key byte's name, read at the first look-up; shared by copies,
    // whose names are the same.
    std::shared_ptr<const KeyNameTable> nameTable_;
};

struct KeyNameEntry {
    std::uint8_t Key;
    const char* Name;
};
// The 15 fixed key names (the three prefixes are below).
// Constant-initialized where it is defined, which clang-tidy cannot see here.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const KeyNameEntry KeyNames[15];
// The three modifier keys by the names of their prefixes, the same on every
// system (Wine calls Ctrl "Control"): a modifier alone is a free key.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const KeyNameEntry ModifierKeyNames[3];
constexpr std::string_view kShiftPrefix = "Shift+";
constexpr std::string_view kCtrlPrefix = "Ctrl+";
constexpr std::string_view kAltPrefix = "Alt+";
constexpr std::string_view kCaretPrefix = "^";  // read as Ctrl, never written

// The name of a key byte alone: fixed tables, digits, letters, numeric pad,
// function keys, else the system's name.
std::string KeyByteName(std::uint8_t key, KeyNameSource& names);

// The first key byte from 8 to 255 whose name the source finds the same as
// `name` (the main row's 5 before the numeric pad's); 0 for none and for "".
std::uint8_t KeyByteOfName(std::string_view name, KeyNameSource& names);

std::string HotKeyCodeToText(HotKeyCode code, KeyNameSource& names);
HotKeyCode TextToHotKeyCode(std::string_view text, KeyNameSource& names);

// A code split into its key (code AND $1FFF) and its modifiers (bits 13 to 15).
struct SplitCode {
    std::uint16_t Key = 0;
    ModifierSet Modifiers;
};
SplitCode SplitHotKeyCode(HotKeyCode code);

}  // namespace quorvelle
