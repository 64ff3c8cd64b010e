// A set of names kept so far, ASCII case ignored, for reading a list of
// many thousand names in one pass: one look-up a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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
        if (slots_.empty()) return !FindFew(name, index, nameAt);
        std::uint32_t& slot = slots_[Probe(name, nameAt)];
        if (slot != 0) return false;
        slot = static_cast<std::uint32_t>(index + 1);
        return true;
    }

    // The index kept for a name the same but for ASCII case, or none;
    // `count` names were offered to Insert.
    template <typename NameAt>
    std::optional<std::size_t> Find(std::string_view name, std::size_t count, const NameAt& nameAt) const {
        if (slots_.empty()) return FindFew(name, count, nameAt);
        const std::uint32_t slot = slots_[Probe(name, nameAt)];
        if (slot == 0) return std::nullopt;
        return slot - 1;
    }

private:
    template <typename NameAt>
    static std::optional<std::size_t> FindFew(std::string_view name, std::size_t count, const NameAt& nameAt) {
        for (std::size_t i = 0; i < count; ++i) {
            if (EqualsIgnoringAsciiCase(nameAt(i), name)) return i;
        }
        return std::nullopt;
    }
    // The slot that keeps the name, or the free one where it would go: the
    // table is never more than half full.
    template <typename NameAt>
    std::size_t Probe(std::string_view name, const NameAt& nameAt) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0 || EqualsIgnoringAsciiCase(nameAt(slots_[i] - 1), name)) return i;
        }
    }
    // Eight bytes at a time, each folded to ASCII lower case on the way.
    static std::size_t Hash(std::string_view name) {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        std::uint64_t hash = name.size();
        for (std::size_t i = 0; i < name.size(); i += 8) {
            std::uint64_t word = 0;
            if (name.size() - i >= 8) {
                std::memcpy(&word, name.data() + i, 8);
            } else {
                for (std::size_t k = i; k < name.size(); ++k) {
                    word |= std::uint64_t{static_cast<unsigned char>(name[k])} << (8 * (k - i));
                }
            }
            hash = (hash ^ Lowered(word)) * kMultiplier;
            hash ^= hash >> 29;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
    // Each byte of `word` from "A" to "Z" as its lower case letter.
    static std::uint64_t Lowered(std::uint64_t word) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        const std::uint64_t low = word & ~kHighs;
        const std::uint64_t fromA = low + kOnes * (0x80 - 'A');      // high bit: at least "A"
        const std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);  // high bit: past "Z"
        const std::uint64_t upper = fromA & ~pastZ & ~word & kHighs;
        return word | (upper >> 2);
    }
    static constexpr std::size_t kFew = 8;
    std::vector<std::uint32_t> slots_;  // a kept index + 1; 0 for a free slot
};

}  // namespace quorvelle
