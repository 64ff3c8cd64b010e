// What a lock confines the cursor to: the window's outer rectangle shrunk by
// the insets (the only mode of earlier releases), exactly its client area,
// or the whole monitor that holds most of it. The names are those of the
// settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Geometry.h"

namespace quorvelle {

enum class ClipMode { Window, Client, Monitor };

constexpr const char* kClipModeWindow = "Window";
constexpr const char* kClipModeClient = "Client";
constexpr const char* kClipModeMonitor = "Monitor";

std::string ClipModeName(ClipMode mode);
// The mode a settings value names, without regard to (ASCII) case and
// blanks around it; nullopt for anything else (the caller reads it as Window).
std::optional<ClipMode> ParseClipMode(std::string_view text);

// The clip a mode gives from the one rectangle it is made from: the outer
// rectangle in Window mode, the client area or the monitor in the others.
// No inset wraps round: an edge past the 32-bit range is held at its end,
// so insets larger than the window give a rectangle with no area.
Rect ModeClip(ClipMode mode, const Rect& geometry, std::int32_t titleHeight, std::int32_t borderWidth);

// Of `monitors`, the one that holds the largest part of `window`; with none
// holding any of it, the nearest; nullopt for no monitors at all. The first
// wins a tie, as the list gives the primary first.
std::optional<Rect> MonitorHolding(const Rect& window, const std::vector<Rect>& monitors);

}  // namespace quorvelle
