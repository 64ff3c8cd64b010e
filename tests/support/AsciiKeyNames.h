// Key names for tests, fuzzers and benchmarks: a map of system names (empty
// unless a test fills it) and the locale's case-ignoring comparison reduced
// to ASCII.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hotkeys/HotKeyText.h"

namespace quorvelle::test {

class AsciiKeyNames : public KeyNameSource {
public:
    AsciiKeyNames() = default;
    explicit AsciiKeyNames(std::map<std::uint8_t, std::string> names) : Names(std::move(names)) {}

    std::map<std::uint8_t, std::string> Names;

    std::string SystemKeyName(std::uint8_t key) override {
        const auto it = Names.find(key);
        return it == Names.end() ? std::string() : it->second;
    }
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override {
        if (a.size() != b.size()) return false;
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    }
};

}  // namespace quorvelle::test
