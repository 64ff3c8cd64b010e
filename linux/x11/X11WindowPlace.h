// Where a window of ours lies on the screen, as its X server says: for the
// tray's notice beside an XEmbed icon, whose place Qt does not know.
#pragma once

#include <cstdint>
#include <optional>

#include "core/Geometry.h"

struct xcb_connection_t;

namespace quorvelle::x11 {

// The window's rectangle on its root, in the screen's pixels; nullopt when
// the server cannot say (the window is gone).
std::optional<Rect> WindowPlaceOnScreen(xcb_connection_t* c, std::uint32_t window);

}  // namespace quorvelle::x11
