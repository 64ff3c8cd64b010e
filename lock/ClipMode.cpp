#include "lock/ClipMode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/AsciiCase.h"
#include "core/Text.h"

namespace quorvelle {

namespace {

// An edge computed in 64 bits, held to the 32-bit range: extreme insets
// never wrap round into a rectangle that looks valid. Held to the range,
// edges that crossed still cross (or meet), so a rectangle the insets eat up
// stays one with no area.
std::int32_t Edge(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The overlap's area, or the gap's distance (as a negative) when there is none.
std::int64_t Overlap(const Rect& a, const Rect& b) {
    const std::int64_t w = std::int64_t{std::min(a.Right, b.Right)} - std::max(a.Left, b.Left);
    const std::int64_t h = std::int64_t{std::min(a.Bottom, b.Bottom)} - std::max(a.Top, b.Top);
    if (w > 0 && h > 0) return w * h;
    return -(std::max<std::int64_t>(0, -w) + std::max<std::int64_t>(0, -h)) - 1;
}

}  // namespace

std::string ClipModeName(ClipMode mode) {
    switch (mode) {
        case ClipMode::Client:
            return kClipModeClient;
        case ClipMode::Monitor:
            return kClipModeMonitor;
        case ClipMode::Window:
            break;
    }
    return kClipModeWindow;
}

std::optional<ClipMode> ParseClipMode(std::string_view text) {
    text = Trim(text);
    for (ClipMode mode : {ClipMode::Window, ClipMode::Client, ClipMode::Monitor}) {
        if (EqualsIgnoringAsciiCase(text, ClipModeName(mode))) return mode;
    }
    return std::nullopt;
}

Rect ModeClip(ClipMode mode, const Rect& geometry, std::int32_t titleHeight, std::int32_t borderWidth) {
    if (mode != ClipMode::Window) return geometry;
    const std::int64_t border = borderWidth;
    return Rect{Edge(geometry.Left + border), Edge(geometry.Top + border + titleHeight), Edge(geometry.Right - border),
                Edge(geometry.Bottom - border)};
}

std::optional<Rect> MonitorHolding(const Rect& window, const std::vector<Rect>& monitors) {
    std::optional<Rect> best;
    std::int64_t bestOverlap = 0;
    for (const Rect& monitor : monitors) {
        const std::int64_t overlap = Overlap(window, monitor);
        if (!best || overlap > bestOverlap) {
            best = monitor;
            bestOverlap = overlap;
        }
    }
    return best;
}

}  // namespace quorvelle
