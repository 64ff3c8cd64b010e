// What is said to the desktop portal's global shortcuts, without the bus:
// the trigger asked for each key, in the XDG shortcuts format (modifiers
// SHIFT, CTRL, ALT and xkbcommon's name of the key's symbol, joined by "+":
// "CTRL+l", "SHIFT+ALT+F9"), the shortcuts' ids, where a request's answer
// comes, and which keys an answer left unbound.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/HotKeyRegistration.h"

namespace quorvelle::portal {

// The trigger for `code`: its modifiers, then the name of the key's first
// symbol on the base level (the letter L is "l", the numeric pad's 5
// "KP_5", Ctrl alone "Control_L"). "" for no key and for a key X has no
// symbol for: nothing can be asked for it.
std::string ShortcutTrigger(HotKeyCode code);

// The shortcut id of each slot ("show", "lock", "free") and back.
std::string_view ShortcutId(HotKeySlot slot);
std::optional<HotKeySlot> SlotOfShortcutId(std::string_view id);

// The object path where the portal answers a request made with `token` by
// the connection `uniqueName` (":1.42" gives ".../1_42/TOKEN"); `kind` is
// "request" or "session".
std::string PortalObjectPath(std::string_view kind, std::string_view uniqueName, std::string_view token);

// The slots asked for whose ids the portal's answer did not bind, in slot
// order.
std::vector<HotKeySlot> UnboundSlots(const std::vector<HotKeySlot>& asked, const std::vector<std::string>& boundIds);

}  // namespace quorvelle::portal
