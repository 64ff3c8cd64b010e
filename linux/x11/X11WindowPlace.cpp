/*
 * Joins the window's size with its top-left corner translated to the root; either query failing
 * gives nullopt.
 */
#include "linux/x11/X11WindowPlace.h"

#include <xcb/xcb.h>

#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

std::optional<Rect> WindowPlaceOnScreen(xcb_connection_t* c, std::uint32_t window) {
    const auto geometry = TakeReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) return std::nullopt;
    // The geometry's own x and y count from the parent, so the corner is translated to the root.
    const auto at = TakeReply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!at) return std::nullopt;
    return Rect{at->dst_x, at->dst_y, at->dst_x + geometry->width, at->dst_y + geometry->height};
}

}  // namespace quorvelle::x11
