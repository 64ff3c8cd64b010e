/*
 * Converts settings text between UTF-16 bytes of either byte order and the UTF-8 form the document
 * holds, and checks or repairs UTF-8. The two conversions mirror each other: an unpaired surrogate
 * goes through as three bytes and comes back as the same unit. The strict checks refuse that form,
 * so text that converts here can still fail them. No state is kept between calls.
 */
#include "settings/Utf16Text.h"

#include <cstdint>

#include "core/Text.h"

namespace quorvelle {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Surrogates are not refused here: 0xD800 comes out as ED A0 80, which lets a lone one survive the
// round trip.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf16ToWtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // One unit of two bytes makes at most three, and a pair of four makes four, so half as much
    // again is enough.
    out.reserve(bytes.size() + bytes.size() / 2);
    const std::size_t low = bigEndian ? 1 : 0;
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + low]) |
                                          (static_cast<unsigned char>(bytes[i + 1 - low]) << 8));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        // A high surrogate at the end, or without a low one after it, stays as it is. A pair is
        // joined: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Wtf8ToUtf16(std::string_view text, bool bigEndian) {
    // No byte makes more than one unit of two bytes: written in place, then
    // cut to the size made. ASCII, most of a settings file, is one unit a byte.
    std::string out(text.size() * 2, '\0');
    std::size_t size = 0;
    const std::size_t low = bigEndian ? 1 : 0;
    const auto put = [&out, &size, low](std::uint32_t u) {
        out[size + low] = static_cast<char>(u & 0xFF);
        out[size + 1 - low] = static_cast<char>(u >> 8);
        size += 2;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            put(c);
            ++i;
            continue;
        }
        auto [cp, length] = DecodeUtf8(text, i, true);
        // A length of 1 keeps the loop moving past a byte that does not decode.
        if (length == 0) cp = 0xFFFD, length = 1;  // the document never holds such bytes
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
        i += length;
    }
    out.resize(size);
    return out;
}

// Empty text passes.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = DecodeUtf8(text, i, false).second;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = DecodeUtf8(text, i, false).second;
        if (length == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a valid character right after a bad byte is kept.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace quorvelle
