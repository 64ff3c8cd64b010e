// The system's key names and its case-ignoring comparison, for the hot keys'
// text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hotkeys/HotKeyText.h"

namespace quorvelle::win32 {

class Win32KeyNames final : public KeyNameSource {
public:
    std::string SystemKeyName(std::uint8_t key) override;
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override;
    // The thread's keyboard layout, which the names come from.
    std::uint64_t NamesVersion() override;
};

}  // namespace quorvelle::win32
