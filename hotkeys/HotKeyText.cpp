#include "hotkeys/HotKeyText.h"

#include <array>
#include <charconv>

namespace quorvelle {

const KeyNameEntry KeyNames[15] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

std::string KeyByteName(std::uint8_t key, KeyNameSource& names) {
    for (const auto& entry : KeyNames) {
        if (entry.Key == key) return entry.Name;
    }
    if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A)) return std::string(1, static_cast<char>(key));
    if (key >= 0x60 && key <= 0x69) return std::string(1, static_cast<char>(key - 0x30));
    if (key >= 0x70 && key <= 0x87) {
        char name[4] = {'F'};
        const auto end = std::to_chars(name + 1, name + sizeof name, key - 0x6F).ptr;
        return std::string(name, end);
    }
    return names.SystemKeyName(key);
}

std::string HotKeyCodeToText(HotKeyCode code, KeyNameSource& names) {
    std::string name = KeyByteName(static_cast<std::uint8_t>(code & 0xFF), names);
    if (name.empty()) return {};
    std::string text;
    if (code & kCodeShift) text += kShiftPrefix;
    if (code & kCodeCtrl) text += kCtrlPrefix;
    if (code & kCodeAlt) text += kAltPrefix;
    return text + name;
}

namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix, KeyNameSource& names) {
    return text.size() >= prefix.size() && names.SameTextIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

HotKeyCode TextToHotKeyCode(std::string_view text, KeyNameSource& names) {
    struct Prefix {
        std::string_view Text;
        HotKeyCode Bit;
    };
    // Tested in this order, from the first again after each match.
    static constexpr std::array<Prefix, 4> kPrefixes = {{
        {kShiftPrefix, kCodeShift},
        {kCaretPrefix, kCodeCtrl},
        {kCtrlPrefix, kCodeCtrl},
        {kAltPrefix, kCodeAlt},
    }};
    HotKeyCode modifiers = 0;
    std::string_view rest = text;
    for (bool matched = true; matched;) {
        matched = false;
        for (const auto& prefix : kPrefixes) {
            if (StartsWithIgnoreCase(rest, prefix.Text, names)) {
                rest.remove_prefix(prefix.Text.size());
                modifiers |= prefix.Bit;
                matched = true;
                break;
            }
        }
    }
    if (rest.empty()) return 0;
    for (unsigned k = 8; k <= 255; ++k) {
        // The first key byte wins where two share a name (numeric pad 5
        // reads back as the main row's 5).
        if (names.SameTextIgnoreCase(rest, HotKeyCodeToText(static_cast<HotKeyCode>(k), names))) {
            return static_cast<HotKeyCode>(k | modifiers);
        }
    }
    return 0;
}

SplitCode SplitHotKeyCode(HotKeyCode code) {
    SplitCode split;
    split.Key = static_cast<std::uint16_t>(code & 0x1FFF);
    split.Modifiers.Shift = (code & kCodeShift) != 0;
    split.Modifiers.Ctrl = (code & kCodeCtrl) != 0;
    split.Modifiers.Alt = (code & kCodeAlt) != 0;
    return split;
}

}  // namespace quorvelle
