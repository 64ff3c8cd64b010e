// A set of names kept so far, ASCII case ignored, for reading a list of
// many thousand names in one pass: one look-up a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/AsciiCase.h"

namespace quorvelle {

// The table holds the index of each kept name in the caller's list and
// folds as it hashes and compares: one allocation for the count given, none
// a name; at most that count of names are kept.
class FoldedNames {
public:
    // Up to kFew names, as most sections have, are compared in turn, with
    // no table at all.
    explicit FoldedNames(std::size_t count) {
        if (count <= kFew) return;
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        slots_.resize(size);
    }

    // True, and `index` kept, unless a name the same but for ASCII case is
    // kept already; `nameAt` gives a kept index's name. The indexes kept are
    // 0, 1, 2 and on, in turn.
    template <typename NameAt>
    bool Insert(std::string_view name, std::size_t index, const NameAt& nameAt) {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < index; ++i) {
                if (EqualsIgnoringAsciiCase(nameAt(i), name)) return false;
            }
            return true;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                slots_[i] = static_cast<std::uint32_t>(index + 1);
                return true;
            }
            if (EqualsIgnoringAsciiCase(nameAt(slots_[i] - 1), name)) return false;
        }
    }

private:
    static std::size_t Hash(std::string_view name) {
        std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
        for (const char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 0x100000001b3ull;
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
    static constexpr std::size_t kFew = 8;
    std::vector<std::uint32_t> slots_;  // a kept index + 1; 0 for a free slot
};

}  // namespace quorvelle
