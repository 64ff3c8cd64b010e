#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "linux/x11/X11WindowWatch.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

// X11WindowWatch: the outer and client rectangles of a window, its frame's
// extents, the monitors (RandR 1.5) and the desktop.

namespace {

// `r` less the given margins, each cut to what no sum can overflow.
Rect ShrinkBy(const Rect& r, std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom) {
    const auto cut = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7fff)); };
    return Rect{r.Left + cut(left), r.Top + cut(top), r.Right - cut(right), r.Bottom - cut(bottom)};
}

}  // namespace

std::optional<X11WindowWatch::Rects> X11WindowWatch::RectsOf(WindowId window) {
    if (window == 0) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window);
    if (w != watched_.Window) return ReadRects(w);
    // The watched window's are read again only after its frame moved, was
    // resized or changed; one read gives both rectangles.
    if (rectDirty_) {
        rect_ = watchedGone_ ? std::nullopt : ReadRects(w);
        rectDirty_ = false;
    }
    return rect_;
}

std::optional<Rect> X11WindowWatch::WindowRect(WindowId window) {
    const auto r = RectsOf(window);
    return r ? std::optional<Rect>(r->Outer) : std::nullopt;
}

std::optional<Rect> X11WindowWatch::ClientRect(WindowId window) {
    const auto r = RectsOf(window);
    return r ? std::optional<Rect>(r->Client) : std::nullopt;
}

std::optional<Rect> X11WindowWatch::MonitorRect(WindowId window) {
    const std::optional<Rect> outer = WindowRect(window);
    if (!outer) return std::nullopt;
    // Without RandR monitors the screen is one.
    return MonitorHolding(*outer, Monitors()).value_or(DesktopRect());
}

const std::vector<Rect>& X11WindowWatch::Monitors() {
    if (!monitorsDirty_) return monitors_;
    monitorsDirty_ = false;
    monitors_.clear();
    if (!randrMonitors_) return monitors_;
    xcb_connection_t* c = x_.Conn();
    const auto r = TakeReply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x_.Root(), 1), nullptr));
    if (!r) return monitors_;
    // The primary first: it wins a tie.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        const Rect rect{m->x, m->y, m->x + m->width, m->y + m->height};
        if (m->primary) {
            monitors_.insert(monitors_.begin(), rect);
        } else {
            monitors_.push_back(rect);
        }
    }
    return monitors_;
}

std::optional<X11WindowWatch::Rects> X11WindowWatch::ReadRects(xcb_window_t w) {
    xcb_connection_t* c = x_.Conn();
    xcb_window_t frame = w == watched_.Window ? frame_.Window : TopLevelOf(w);
    if (frame == XCB_NONE) frame = w;
    auto geometryCookie = xcb_get_geometry(c, w);
    auto translateCookie = xcb_translate_coordinates(c, w, x_.Root(), 0, 0);
    const auto g = TakeReply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const auto t = TakeReply(xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    std::optional<Rects> r;
    if (g && t) {
        const Rect xWindow{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
        Rect client = xWindow;
        // A window that draws its own frame (GTK's header bars) has an
        // invisible shadow around it inside its X window; what is seen, and
        // clicked, is the X window without it.
        if (const auto shadow = x_.GetCardinals(w, x_.Atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
            shadow && shadow->size() >= 4) {
            const Rect seen = ShrinkBy(client, (*shadow)[0], (*shadow)[1], (*shadow)[2], (*shadow)[3]);
            if (seen.Right > seen.Left && seen.Bottom > seen.Top) client = seen;
        }
        // As GetWindowRect counts a window's border, the outer rectangle
        // holds the X border of the client or of its frame.
        Rect outer{client.Left - g->border_width, client.Top - g->border_width, client.Right + g->border_width,
                   client.Bottom + g->border_width};
        // Extents left behind by a window manager that died no longer frame anything.
        std::optional<std::vector<std::uint32_t>> extents;
        if (wmCheck_.Window != XCB_NONE) {
            extents = x_.GetCardinals(w, x_.Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        }
        if (extents && extents->size() >= 4) {
            const auto side = [&extents](std::size_t i) { return static_cast<std::int32_t>((*extents)[i]); };
            outer = Rect{client.Left - side(0), client.Top - side(2), client.Right + side(1), client.Bottom + side(3)};
        } else if (frame != w) {
            // A reparenting manager that names no extents (i3): the frame is
            // the outer rectangle, around what is seen of the client.
            if (const auto f = TakeReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr))) {
                const std::int32_t border = f->border_width;
                const Rect all{f->x, f->y, f->x + f->width + 2 * border, f->y + f->height + 2 * border};
                outer = Rect{client.Left - (xWindow.Left - all.Left), client.Top - (xWindow.Top - all.Top),
                             client.Right + (all.Right - xWindow.Right), client.Bottom + (all.Bottom - xWindow.Bottom)};
            }
        }
        r = Rects{outer, client};
    }
    return r;
}

Rect X11WindowWatch::DesktopRect() {
    return Rect{0, 0, x_.ScreenWidth(), x_.ScreenHeight()};
}

}  // namespace quorvelle::x11
