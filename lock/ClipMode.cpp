#include "lock/ClipMode.h"

#include <algorithm>
#include <cstdint>

#include "core/AsciiCase.h"
#include "core/Text.h"

namespace quorvelle {

namespace {

// Rectangle arithmetic wraps in 32 bits, as the Windows rectangle record of
// earlier releases did, so extreme insets give the clip they gave there and
// are never undefined behaviour.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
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
    // Negative insets enlarge the rectangle; it is passed as computed.
    return Rect{Add(geometry.Left, borderWidth), Add(geometry.Top, Add(borderWidth, titleHeight)),
                Sub(geometry.Right, borderWidth), Sub(geometry.Bottom, borderWidth)};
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
