#include "x11/X11Lock.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace quorvelle::x11 {

namespace {

constexpr std::size_t kMaxTitleBytes = 254;  // what GetWindowTextA gives in 255 bytes with its NUL

// Latin-1 (a STRING property) to UTF-8.
std::string Latin1ToUtf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

std::string CutUtf8(std::string text, std::size_t maxBytes) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

X11Lock::X11Lock(X11Connection& x) : x_(x) {
    xcb_connection_t* c = x_.Conn();
    // Barriers came with XFixes 5; asking for it does not lower what Qt asked for.
    if (auto* r = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr)) {
        barriersAvailable_ = r->major_version >= 5;
        std::free(r);
    }
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id); xi && xi->present) {
        xiOpcode_ = xi->major_opcode;
    }
    // Qt already selects property changes on the root window; keep its mask and
    // make sure ours is in it.
    if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x_.Root()), nullptr)) {
        const std::uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(a);
        xcb_change_window_attributes(c, x_.Root(), XCB_CW_EVENT_MASK, &mask);
    }
    ReadSupported();
}

void X11Lock::ReadSupported() {
    netActiveWindow_ = false;
    const xcb_atom_t wanted = x_.Atom("_NET_ACTIVE_WINDOW");
    if (auto atoms = x_.GetCardinals(x_.Root(), x_.Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        netActiveWindow_ = std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
    }
    activeDirty_ = true;
}

void X11Lock::OnRootPropertyChanged(xcb_atom_t atom) {
    if (atom == x_.Atom("_NET_ACTIVE_WINDOW")) {
        activeDirty_ = true;
    } else if (atom == x_.Atom("_NET_SUPPORTED")) {
        ReadSupported();  // a window manager came or went
    }
}

WindowId X11Lock::ForegroundWindow() {
    if (netActiveWindow_) {
        // Followed through property events: a tick costs no request while
        // nothing changes.
        if (activeDirty_) {
            auto v = x_.GetCardinals(x_.Root(), x_.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
            active_ = (v && !v->empty()) ? (*v)[0] : 0;
            activeDirty_ = false;
        }
        return active_;
    }
    // No window manager keeps it: the input focus, climbed to its top level.
    xcb_connection_t* c = x_.Conn();
    auto* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (f == nullptr) return 0;
    xcb_window_t w = f->focus;
    std::free(f);
    if (w == XCB_NONE || w == XCB_INPUT_FOCUS_POINTER_ROOT || w == x_.Root()) return 0;
    for (;;) {
        auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (t == nullptr) return 0;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == x_.Root() || parent == XCB_NONE) return w;
        w = parent;
    }
}

std::string X11Lock::WindowTitle(WindowId window) {
    if (window == 0) return "";
    const auto w = static_cast<xcb_window_t>(window);
    constexpr std::uint32_t kLongs = 64;  // 256 bytes: enough for 254 and a look past them
    if (auto p = x_.GetProperty(w, x_.Atom("_NET_WM_NAME"), x_.Atom("UTF8_STRING"), kLongs); p && p->Format == 8) {
        return CutUtf8(p->Bytes, kMaxTitleBytes);
    }
    if (auto p = x_.GetProperty(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kLongs); p && p->Format == 8) {
        std::string text = p->Bytes;
        if (p->Type == XCB_ATOM_STRING) text = Latin1ToUtf8(text);
        return CutUtf8(text, kMaxTitleBytes);
    }
    return "";
}

std::optional<Rect> X11Lock::WindowRect(WindowId window) {
    if (window == 0) return std::nullopt;
    xcb_connection_t* c = x_.Conn();
    const auto w = static_cast<xcb_window_t>(window);
    auto geometryCookie = xcb_get_geometry(c, w);
    auto translateCookie = xcb_translate_coordinates(c, w, x_.Root(), 0, 0);
    auto* g = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    auto* t = xcb_translate_coordinates_reply(c, translateCookie, nullptr);
    std::optional<Rect> r;
    if (g != nullptr && t != nullptr) {
        std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
        if (auto e = x_.GetCardinals(w, x_.Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL); e && e->size() >= 4) {
            left = (*e)[0];
            right = (*e)[1];
            top = (*e)[2];
            bottom = (*e)[3];
        }
        r = Rect{t->dst_x - static_cast<std::int32_t>(left), t->dst_y - static_cast<std::int32_t>(top),
                 t->dst_x + g->width + static_cast<std::int32_t>(right),
                 t->dst_y + g->height + static_cast<std::int32_t>(bottom)};
    }
    std::free(g);
    std::free(t);
    return r;
}

Rect X11Lock::DesktopRect() {
    return Rect{0, 0, x_.ScreenWidth(), x_.ScreenHeight()};
}

void X11Lock::Clip(const Rect& requested) {
    const std::int32_t w = x_.ScreenWidth(), h = x_.ScreenHeight();
    // As on Windows, the clip is the rectangle's part on the screen; right and
    // bottom are exclusive, and an empty rectangle still holds one pixel.
    Rect r{Clamp(requested.Left, 0, w - 1), Clamp(requested.Top, 0, h - 1), Clamp(requested.Right, 0, w),
           Clamp(requested.Bottom, 0, h)};
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    if (r == Rect{0, 0, w, h}) {
        Unclip();  // the whole screen: nothing to hold
        return;
    }
    clip_ = r;
    clipped_ = true;
    BringPointerInside();

    xcb_connection_t* c = x_.Conn();
    for (std::uint32_t b : barriers_) {
        xcb_discard_reply(c, xcb_xfixes_delete_pointer_barrier_checked(c, b).sequence);
    }
    barriers_.clear();
    if (barriersAvailable_) {
        struct Edge {
            bool needed;
            std::int32_t x1, y1, x2, y2;
            std::uint32_t allowed;  // the way back in stays open
        };
        const Edge edges[] = {
            {r.Left > 0, r.Left, r.Top, r.Left, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
            {r.Right < w, r.Right, r.Top, r.Right, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
            {r.Top > 0, r.Left, r.Top, r.Right, r.Top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
            {r.Bottom < h, r.Left, r.Bottom, r.Right, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y},
        };
        for (const Edge& e : edges) {
            if (!e.needed) continue;  // the screen's edge holds there already
            const std::uint32_t id = xcb_generate_id(c);
            // A refused barrier is ignored, like a failed ClipCursor; the watch still holds.
            xcb_discard_reply(
                c, xcb_xfixes_create_pointer_barrier_checked(
                       c, id, x_.Root(), static_cast<std::uint16_t>(e.x1), static_cast<std::uint16_t>(e.y1),
                       static_cast<std::uint16_t>(e.x2), static_cast<std::uint16_t>(e.y2), e.allowed, 0, nullptr)
                       .sequence);
            barriers_.push_back(id);
        }
    }
    WatchPointer(true);
    x_.Flush();
}

void X11Lock::Unclip() {
    clipped_ = false;
    xcb_connection_t* c = x_.Conn();
    for (std::uint32_t b : barriers_) {
        xcb_discard_reply(c, xcb_xfixes_delete_pointer_barrier_checked(c, b).sequence);
    }
    barriers_.clear();
    WatchPointer(false);
    x_.Flush();
}

void X11Lock::WatchPointer(bool on) {
    if (on == watching_ || xiOpcode_ == 0) return;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_MOTION} : 0u};
    xcb_input_xi_select_events(x_.Conn(), x_.Root(), 1, &select.head);
    watching_ = on;
}

void X11Lock::OnPointerMoved() {
    if (!clipped_ || checkQueued_) return;
    // One check for a whole burst of motion: after the events queued now.
    checkQueued_ = true;
    QTimer::singleShot(0, [this] {
        checkQueued_ = false;
        if (clipped_) BringPointerInside();
    });
}

void X11Lock::BringPointerInside() {
    xcb_connection_t* c = x_.Conn();
    auto* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.Root()), nullptr);
    if (p == nullptr) return;
    const std::int32_t px = p->root_x, py = p->root_y;
    std::free(p);
    const std::int32_t nx = Clamp(px, clip_.Left, clip_.Right - 1);
    const std::int32_t ny = Clamp(py, clip_.Top, clip_.Bottom - 1);
    if (nx != px || ny != py) {
        xcb_warp_pointer(c, XCB_NONE, x_.Root(), 0, 0, 0, 0, static_cast<std::int16_t>(nx),
                         static_cast<std::int16_t>(ny));
        xcb_flush(c);
    }
}

}  // namespace quorvelle::x11
