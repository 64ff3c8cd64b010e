// Key names for tests, fuzzers and benchmarks: a map of system names (empty
// unless a test fills it) and the locale's case-ignoring comparison reduced
// to ASCII.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hotkeys/HotKeyText.h"

namespace quorvelle::test {

// The names are fixed when it is made: the look-ups keep them.
class AsciiKeyNames : public KeyNameSource {
public:
    AsciiKeyNames() = default;
    explicit AsciiKeyNames(std::map<std::uint8_t, std::string> names) : names_(std::move(names)) {}

    std::string SystemKeyName(std::uint8_t key) override {
        const auto it = names_.find(key);
        return it == names_.end() ? std::string() : it->second;
    }
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (Lower(a[i]) != Lower(b[i])) return false;
        }
        return true;
    }
    // Equal exactly when the comparison above finds the texts equal.
    std::string LookUpForm(std::string_view text) override {
        std::string form(text);
        for (char& c : form) c = Lower(c);
        return form;
    }

private:
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    std::map<std::uint8_t, std::string> names_;
};

}  // namespace quorvelle::test
