// The Linux program's names of the keys: Windows' US English names for the
// keys outside the portable tables, and texts compared without case as Qt
// folds Unicode ("Ä" is "ä"), which is why this lies here and not in keys/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hotkeys/HotKeyText.h"
#include "linux/keys/KeyTable.h"

namespace quorvelle::qt {

class QtKeyNames final : public KeyNameSource {
public:
    std::string SystemKeyName(std::uint8_t key) override { return keys::WindowsKeyName(key); }
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override;
};

}  // namespace quorvelle::qt
