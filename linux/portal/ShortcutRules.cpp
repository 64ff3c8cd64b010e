/*
 * Converts hot keys and slots into the strings exchanged with the portal and back, as functions
 * that keep no state. One table pairs slots with ids and serves both lookups and the check for
 * unbound slots, so adding a slot means adding a row there.
 */
#include "linux/portal/ShortcutRules.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

#include "linux/keys/KeyTable.h"

namespace quorvelle::portal {

std::string ShortcutTrigger(HotKeyCode code) {
    const SplitCode split = SplitHotKeyCode(code);
    // The range check has to precede the cast, which would cut 0x141 down to 0x41, another key.
    if (split.Key == 0 || split.Key > 0xff) return "";
    const std::vector<keys::KeySym> syms = keys::KeySymsOfVirtualKey(static_cast<std::uint8_t>(split.Key));
    if (syms.empty()) return "";
    std::array<char, 64> name{};
    // A failed lookup returns a negative length and ends as no trigger.
    if (xkb_keysym_get_name(syms.front(), name.data(), name.size()) <= 0) return "";
    std::string trigger;
    if (split.Modifiers.Shift) trigger += "SHIFT+";
    if (split.Modifiers.Ctrl) trigger += "CTRL+";
    if (split.Modifiers.Alt) trigger += "ALT+";
    return trigger + name.data();
}

namespace {
constexpr std::array<std::pair<HotKeySlot, std::string_view>, 3> kIds = {{
    {HotKeySlot::Show, "show"},
    {HotKeySlot::Lock, "lock"},
    {HotKeySlot::Free, "free"},
}};
}  // namespace

std::string_view ShortcutId(HotKeySlot slot) {
    for (const auto& [s, id] : kIds) {
        if (s == slot) return id;
    }
    return "";
}

std::optional<HotKeySlot> SlotOfShortcutId(std::string_view id) {
    for (const auto& [s, name] : kIds) {
        if (name == id) return s;
    }
    return std::nullopt;
}

std::string PortalObjectPath(std::string_view kind, std::string_view uniqueName, std::string_view token) {
    // An object path element may hold only letters, digits and underscores, hence no colon and no
    // dots.
    std::string sender(uniqueName.substr(uniqueName.starts_with(':') ? 1 : 0));
    std::replace(sender.begin(), sender.end(), '.', '_');
    return "/org/freedesktop/portal/desktop/" + std::string(kind) + "/" + sender + "/" + std::string(token);
}

std::vector<HotKeySlot> UnboundSlots(const std::vector<HotKeySlot>& asked, const std::vector<std::string>& boundIds) {
    std::vector<HotKeySlot> unbound;
    // Walking the table fixes the order and reports a slot once even if asked twice: asked Lock,
    // Show with "lock" bound gives Show.
    for (const auto& [slot, id] : kIds) {
        if (std::find(asked.begin(), asked.end(), slot) == asked.end()) continue;
        if (std::find(boundIds.begin(), boundIds.end(), id) == boundIds.end()) unbound.push_back(slot);
    }
    return unbound;
}

}  // namespace quorvelle::portal
