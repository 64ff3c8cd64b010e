// Windows virtual-key codes on X11: the key symbols each stands for (hot-key
// codes stay virtual-key codes, so the settings file is the same on both
// systems), and the names Windows gives the keys under US English.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelle::keys {

using KeySym = std::uint32_t;

// The key symbols of a virtual key; empty for one X has no key for.
std::vector<KeySym> KeySymsOfVirtualKey(std::uint8_t vk);
// The virtual key a key symbol is; 0 for none.
std::uint8_t VirtualKeyOfKeySym(KeySym sym);
// The virtual key at a key's place on the US layout, by the key's XKB name
// ("AC09" is L); 0 for a name outside the main block.
std::uint8_t VirtualKeyOfUsPosition(std::string_view keyName);
// The name Windows' US English layout gives a key byte outside the portable
// tables; "" for none (always for 0).
std::string WindowsKeyName(std::uint8_t vk);

}  // namespace quorvelle::keys
