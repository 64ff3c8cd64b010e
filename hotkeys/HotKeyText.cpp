#include "hotkeys/HotKeyText.h"

#include <array>
#include <charconv>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvelle {

const KeyNameEntry KeyNames[15] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

const KeyNameEntry ModifierKeyNames[3] = {{0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}};

std::string KeyByteName(std::uint8_t key, KeyNameSource& names) {
    for (const auto& entry : KeyNames) {
        if (entry.Key == key) return entry.Name;
    }
    for (const auto& entry : ModifierKeyNames) {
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

// The names of key bytes 8 to 255 by their look-up form, each form's names
// in key order. A name that is byte for byte an earlier key's is left out:
// the comparison that passed over the earlier one passes over it too.
class KeyNameTable {
public:
    struct Entry {
        std::string Name;
        std::uint8_t Key;
    };

    KeyNameTable(KeyNameSource& names, std::uint64_t version) : Version(version) {
        std::unordered_set<std::string> seen;
        for (unsigned k = 8; k <= 255; ++k) {
            const auto key = static_cast<std::uint8_t>(k);
            std::string name = KeyByteName(key, names);
            if (!seen.insert(name).second) continue;
            // Must come before the push_back, which moves the name away.
            std::string form = names.LookUpForm(name);
            byForm_[std::move(form)].push_back({std::move(name), key});
        }
    }

    // The names that may be the same as a text of that form, in key order.
    std::span<const Entry> NamesOfForm(const std::string& form) const {
        const auto it = byForm_.find(form);
        return it == byForm_.end() ? std::span<const Entry>() : std::span<const Entry>(it->second);
    }

    const std::uint64_t Version;

private:
    std::unordered_map<std::string, std::vector<Entry>> byForm_;
};

const KeyNameTable& NameTableOf(KeyNameSource& names) {
    const std::uint64_t version = names.NamesVersion();
    if (!names.nameTable_ || names.nameTable_->Version != version) {
        // Not make_shared: built without RTTI it needs a part of the C++
        // runtime that brings the runtime's exception types along.
        names.nameTable_ = std::shared_ptr<const KeyNameTable>(new KeyNameTable(names, version));
    }
    return *names.nameTable_;
}

std::uint8_t KeyByteOfName(std::string_view name, KeyNameSource& names) {
    if (name.empty()) return 0;
    // The span points into the cached table, not into the temporary form, so it stays valid
    // through the loop. The form only narrows the candidates; SameTextIgnoreCase decides.
    for (const auto& entry : NameTableOf(names).NamesOfForm(names.LookUpForm(name))) {
        if (names.SameTextIgnoreCase(name, entry.Name)) return entry.Key;
    }
    return 0;
}

std::string HotKeyCodeToText(HotKeyCode code, KeyNameSource& names) {
    std::string name = KeyByteName(static_cast<std::uint8_t>(code & 0xFF), names);
    // A key without a name gives empty text even when modifiers are set, never a bare "Ctrl+".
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
    // Prefixes may come in any order or repeat, since their bits are ORed. "Alt+Ctrl+A" sets
    // 0x8000, then 0x4000, leaves "A" (0x41) and gives 0xC041. Each match shortens the text, so
    // the loop ends.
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
    const std::uint8_t key = KeyByteOfName(rest, names);
    // An unknown or missing key name drops the modifiers too: "Ctrl+" alone gives 0.
    return key == 0 ? 0 : static_cast<HotKeyCode>(key | modifiers);
}

SplitCode SplitHotKeyCode(HotKeyCode code) {
    SplitCode split;
    // Keeps bits 8 to 12, which the text form ignores. 16460 is 0x404C, so Key is 0x4C and only
    // Ctrl is set.
    split.Key = static_cast<std::uint16_t>(code & 0x1FFF);
    split.Modifiers.Shift = (code & kCodeShift) != 0;
    split.Modifiers.Ctrl = (code & kCodeCtrl) != 0;
    split.Modifiers.Alt = (code & kCodeAlt) != 0;
    return split;
}

}  // namespace quorvelle
