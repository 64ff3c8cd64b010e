#include "linux/x11/X11WindowWatch.h"

#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Text.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

namespace {

constexpr std::size_t kMaxTitleBytes = 254;  // what GetWindowTextA gives in 255 bytes with its NUL
// ICCCM WM_STATE values.
constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kIconicState = 3;
// The pointer crossing into or out of the locked window or its frame.
constexpr std::uint32_t kCrossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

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

// `r` less the given margins, each cut to what no sum can overflow.
Rect ShrinkBy(const Rect& r, std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom) {
    const auto cut = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7fff)); };
    return Rect{r.Left + cut(left), r.Top + cut(top), r.Right - cut(right), r.Bottom - cut(bottom)};
}

// A request whose failure (the window already gone) is expected and ignored:
// its error is discarded instead of reaching Qt's error log.
void IgnoreFailure(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

std::string CutUtf8(std::string text, std::size_t maxBytes) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return std::string(quorvelle::CutUtf8(text, maxBytes));
}

X11WindowWatch::X11WindowWatch(X11Connection& x, const X11Connection& qt, std::function<void(LockEvent)> queue)
    : x_(x), qt_(qt), queue_(std::move(queue)) {
    xcb_connection_t* c = x_.Conn();
    // Monitors came with RandR 1.5; asking does not lower what Qt asked for.
    if (const xcb_query_extension_reply_t* rr = xcb_get_extension_data(c, &xcb_randr_id); rr && rr->present) {
        if (const auto r = TakeReply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr))) {
            randrMonitors_ = r->major_version > 1 || (r->major_version == 1 && r->minor_version >= 5);
        }
    }
    // Root property changes (the active window, the window manager) and its
    // size (RandR); on Qt's connection, Qt's own mask on the root is kept.
    if (const auto a =
            TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x_.Root()), nullptr))) {
        const std::uint32_t mask =
            a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, x_.Root(), XCB_CW_EVENT_MASK, &mask);
    }
    ReadWindowManager();
    x_.Flush();
}

WindowId X11WindowWatch::Settle() {
    const WindowId watched = watched_.Window;
    if (watched != 0 && frameDirty_) FollowFrame();
    if (watched != 0 && goneCheck_) {
        goneCheck_ = false;
        if (!StillManaged()) watchedGone_ = true;
    }
    return watched;
}

void X11WindowWatch::ReadWindowManager() {
    Deselect(wmCheck_);
    netActiveWindow_ = false;
    netClientList_ = false;
    activeDirty_ = true;
    rectDirty_ = true;  // frame extents count only while their manager runs
    // EWMH: the root names a window of the window manager that names itself;
    // a stale name is left behind by a window manager that died.
    const auto check = x_.GetCardinals(x_.Root(), x_.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->empty()) return;
    const xcb_window_t w = (*check)[0];
    auto selection = Select(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);  // its end tells us the manager is gone
    if (!selection) return;
    const auto self = x_.GetCardinals(w, x_.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!self || self->empty() || (*self)[0] != w) {
        Deselect(*selection);
        return;
    }
    wmCheck_ = *selection;
    const xcb_atom_t wanted = x_.Atom("_NET_ACTIVE_WINDOW");
    if (auto atoms = x_.GetCardinals(x_.Root(), x_.Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        netActiveWindow_ = std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
        const xcb_atom_t clients = x_.Atom("_NET_CLIENT_LIST");
        netClientList_ = std::find(atoms->begin(), atoms->end(), clients) != atoms->end();
    }
}

std::optional<X11WindowWatch::Selection> X11WindowWatch::Select(xcb_window_t window, std::uint32_t events) {
    xcb_connection_t* c = x_.Conn();
    const auto a = TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!a) return std::nullopt;
    const std::uint32_t before = a->your_event_mask;
    if ((before & events) != events) {
        const std::uint32_t mask = before | events;
        IgnoreFailure(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
        // Still there once the mask is in place: from here on its end comes as an event.
        if (!TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr))) {
            return std::nullopt;
        }
    }
    return Selection{window, before};
}

void X11WindowWatch::Deselect(Selection& selection) {
    if (selection.Window == XCB_NONE) return;
    // Only a mask we changed is put back: Qt's own windows keep theirs.
    const auto a = TakeReply(
        xcb_get_window_attributes_reply(x_.Conn(), xcb_get_window_attributes(x_.Conn(), selection.Window), nullptr));
    if (a && a->your_event_mask != selection.Before) {
        IgnoreFailure(x_.Conn(), xcb_change_window_attributes_checked(x_.Conn(), selection.Window, XCB_CW_EVENT_MASK,
                                                                      &selection.Before));
    }
    selection = Selection{};
}

void X11WindowWatch::StartWatching(WindowId window) {
    StopWatching();
    const auto w = static_cast<xcb_window_t>(window);
    if (auto s = Select(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE | kCrossings)) {
        watched_ = *s;
        FollowFrame();
    } else {
        watched_ = Selection{w, 0};  // nothing to put back
        watchedGone_ = true;
    }
    x_.Flush();
}

void X11WindowWatch::StopWatching() {
    if (frame_.Window != XCB_NONE) Deselect(frame_);
    if (watched_.Window != XCB_NONE && !watchedGone_) Deselect(watched_);
    watched_ = Selection{};
    frameDirty_ = goneCheck_ = watchedGone_ = false;
    rectDirty_ = minimizedDirty_ = true;
    rect_.reset();
    clientGeometry_.reset();
    clientNoticeGeometry_.reset();
    frameGeometry_.reset();
    x_.Flush();
}

xcb_window_t X11WindowWatch::TopLevelOf(xcb_window_t window) {
    xcb_connection_t* c = x_.Conn();
    xcb_window_t w = window;
    for (;;) {
        const auto t = TakeReply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!t) return XCB_NONE;
        const xcb_window_t parent = t->parent;
        if (parent == x_.Root() || parent == XCB_NONE) return w;
        w = parent;
    }
}

void X11WindowWatch::FollowFrame() {
    frameDirty_ = false;
    rectDirty_ = true;
    // The frame is the client's top-level ancestor; it is what moves. A
    // window whose tree cannot be read is going: its own end follows.
    xcb_window_t w = TopLevelOf(watched_.Window);
    if (w == XCB_NONE) w = watched_.Window;
    if (w == frame_.Window) return;
    Deselect(frame_);
    frameGeometry_.reset();
    if (w != watched_.Window) {
        if (auto s = Select(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | kCrossings)) frame_ = *s;
    }
}

void X11WindowWatch::OnPropertyChanged(xcb_window_t window, xcb_atom_t atom) {
    if (window == x_.Root()) {
        if (atom == x_.Atom("_NET_ACTIVE_WINDOW")) {
            activeDirty_ = true;
            Queue(LockEvent::ForegroundChanged);
        } else if (atom == x_.Atom("_NET_SUPPORTING_WM_CHECK") || atom == x_.Atom("_NET_SUPPORTED")) {
            ReadWindowManager();  // a window manager came or went
            Queue(LockEvent::ForegroundChanged);
        } else if (atom == x_.Atom("_NET_CLIENT_LIST") && watched_.Window != XCB_NONE && !watchedGone_) {
            goneCheck_ = true;  // a client that withdraws leaves the list
            Queue(LockEvent::WindowMoved);
        }
        return;
    }
    if (window != watched_.Window || window == XCB_NONE) return;
    if (atom == x_.Atom("_NET_FRAME_EXTENTS") || atom == x_.Atom("_GTK_FRAME_EXTENTS")) {
        rectDirty_ = true;
        Queue(LockEvent::WindowMoved);
    } else if (atom == x_.Atom("WM_STATE")) {
        minimizedDirty_ = true;
        goneCheck_ = true;  // taken away or Withdrawn: the window manager let the client go
        Queue(LockEvent::WindowMoved);
    } else if (atom == x_.Atom("_NET_WM_STATE")) {
        minimizedDirty_ = true;
        Queue(LockEvent::WindowMoved);
    }
}

void X11WindowWatch::OnConfigured(const xcb_configure_notify_event_t& event) {
    const xcb_window_t window = event.window;
    if (window == XCB_NONE || (window != watched_.Window && window != frame_.Window)) return;
    // The window manager's own notice to the client (ICCCM 4.1.5) gives its
    // place on the screen, the real event its place in the frame: each is
    // compared with its own kind.
    const bool notice = (event.response_type & 0x80) != 0;
    const Geometry now{event.x, event.y, event.width, event.height, event.border_width};
    std::optional<Geometry>& kept =
        window == frame_.Window ? frameGeometry_ : (notice ? clientNoticeGeometry_ : clientGeometry_);
    const std::optional<Geometry> before = kept;
    kept = now;
    // Raised or lowered only: nothing to read, nothing to tell.
    if (before == now) return;
    rectDirty_ = true;
    Queue(LockEvent::WindowMoved);
}

void X11WindowWatch::OnScreenResized() {
    rectDirty_ = true;
    monitorsDirty_ = true;
    Queue(LockEvent::DisplayChanged);
}

void X11WindowWatch::OnMonitorsChanged() {
    monitorsDirty_ = true;
    Queue(LockEvent::DisplayChanged);
}

void X11WindowWatch::OnDestroyed(xcb_window_t window) {
    if (window == XCB_NONE) return;
    if (window == watched_.Window) {
        watchedGone_ = true;
        Queue(LockEvent::WindowGone);
    } else if (window == frame_.Window) {
        frame_ = Selection{};  // nothing to put back on a window that is gone
        frameDirty_ = true;
        Queue(LockEvent::WindowMoved);
    }
    if (window == wmCheck_.Window) {
        // The window manager died; its _NET_ACTIVE_WINDOW is stale from now on.
        wmCheck_ = Selection{};
        netActiveWindow_ = false;
        netClientList_ = false;
        activeDirty_ = true;
        rectDirty_ = true;  // its frame extents are stale now
        Queue(LockEvent::ForegroundChanged);
    }
}

void X11WindowWatch::OnUnmapped(xcb_window_t window, bool byClient) {
    if (window == XCB_NONE || window != watched_.Window) return;
    minimizedDirty_ = true;
    if (byClient) {
        watchedGone_ = true;  // ICCCM: the client withdraws with a synthetic UnmapNotify
        Queue(LockEvent::WindowGone);
        return;
    }
    goneCheck_ = true;
    Queue(LockEvent::WindowMoved);
}

void X11WindowWatch::OnMapped(xcb_window_t window) {
    if (window == XCB_NONE || window != watched_.Window) return;
    minimizedDirty_ = true;
    Queue(LockEvent::WindowMoved);
}

void X11WindowWatch::OnReparented(xcb_window_t window) {
    if (window == XCB_NONE || window != watched_.Window) return;
    frameDirty_ = true;
    Queue(LockEvent::WindowMoved);
}

WindowId X11WindowWatch::ForegroundWindow() {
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
    const auto f = TakeReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!f) return 0;
    const xcb_window_t w = f->focus;
    if (w == XCB_NONE || w == XCB_INPUT_FOCUS_POINTER_ROOT || w == x_.Root()) return 0;
    return TopLevelOf(w);
}

std::string X11WindowWatch::WindowTitle(WindowId window) {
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

std::optional<Rect> X11WindowWatch::WindowRect(WindowId window) {
    if (window == 0) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window);
    if (w != watched_.Window) {
        auto r = ReadRects(w);
        return r ? std::optional<Rect>(r->Outer) : std::nullopt;
    }
    // Read again only after its frame moved, was resized or changed.
    if (rectDirty_) {
        rect_ = watchedGone_ ? std::nullopt : ReadRects(w);
        rectDirty_ = false;
    }
    return rect_ ? std::optional<Rect>(rect_->Outer) : std::nullopt;
}

std::optional<Rect> X11WindowWatch::ClientRect(WindowId window) {
    if (window == 0) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window);
    if (w != watched_.Window) {
        auto r = ReadRects(w);
        return r ? std::optional<Rect>(r->Client) : std::nullopt;
    }
    // One read gives both; the outer rectangle keeps its cache.
    if (!WindowRect(window)) return std::nullopt;
    return rect_->Client;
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

std::string X11WindowWatch::ProgramOf(WindowId window) {
    if (window == 0) return "";
    const auto w = static_cast<xcb_window_t>(window);
    // Wine and Proton name the instance after the .exe.
    if (auto p = x_.GetProperty(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64); p && p->Format == 8) {
        std::string instance = p->Bytes.substr(0, p->Bytes.find('\0'));
        if (!instance.empty()) return instance;
    }
    auto pid = x_.GetCardinals(w, x_.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid || pid->empty() || (*pid)[0] == 0) return "";
    // Another user's process cannot be read: not matched, never an error.
    char target[4096];
    const std::string link = "/proc/" + std::to_string((*pid)[0]) + "/exe";
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return "";
    return ProgramBaseName(std::string_view(target, static_cast<std::size_t>(n)));
}

bool X11WindowWatch::StillManaged() {
    xcb_connection_t* c = x_.Conn();
    const auto a =
        TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, watched_.Window), nullptr));
    if (!a) return false;
    // Still mapped, if under a frame not on the screen (a new window manager
    // taking it into its frame, the old one letting it go): only the client's
    // own unmap withdraws it (ICCCM 4.1.4).
    if (a->map_state != XCB_MAP_STATE_UNMAPPED) return true;
    // Without a window manager only the client itself unmaps.
    if (wmCheck_.Window == XCB_NONE) return false;
    // A window manager unmaps the clients it iconifies or hides on another
    // desktop, workspace or scratchpad, some with WM_STATE Withdrawn (i3);
    // a client that withdraws itself leaves _NET_CLIENT_LIST.
    if (netClientList_) {
        const auto clients = x_.GetCardinals(x_.Root(), x_.Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        return clients && std::find(clients->begin(), clients->end(), watched_.Window) != clients->end();
    }
    const std::optional<std::uint32_t> state = ReadWmState(watched_.Window);
    return state && *state != kWithdrawnState;
}

std::optional<std::uint32_t> X11WindowWatch::ReadWmState(xcb_window_t window) {
    const xcb_atom_t wmState = x_.Atom("WM_STATE");
    auto v = x_.GetCardinals(window, wmState, wmState);
    if (!v || v->empty()) return std::nullopt;
    return (*v)[0];
}

bool X11WindowWatch::ReadMinimized(xcb_window_t window) {
    if (auto state = ReadWmState(window); state && *state == kIconicState) return true;
    const xcb_atom_t hidden = x_.Atom("_NET_WM_STATE_HIDDEN");
    auto states = x_.GetCardinals(window, x_.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return states && std::find(states->begin(), states->end(), hidden) != states->end();
}

bool X11WindowWatch::IsMinimized(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (w == XCB_NONE) return false;
    if (w != watched_.Window) return ReadMinimized(w);
    if (minimizedDirty_) {
        minimized_ = !watchedGone_ && ReadMinimized(w);
        minimizedDirty_ = false;
    }
    return minimized_;
}

bool X11WindowWatch::WindowExists(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (w == XCB_NONE) return false;
    if (w == watched_.Window) return !watchedGone_;  // its end comes as an event
    return TakeReply(xcb_get_window_attributes_reply(x_.Conn(), xcb_get_window_attributes(x_.Conn(), w), nullptr)) !=
           nullptr;
}

bool X11WindowWatch::IsLockable(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (w == XCB_NONE || w == x_.Root()) return false;
    // Our windows and menus are made on Qt's connection: their ids come from its range.
    const xcb_setup_t* setup = xcb_get_setup(qt_.Conn());
    if ((w & ~setup->resource_id_mask) == setup->resource_id_base) return false;
    const auto types = x_.GetCardinals(w, x_.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    if (!types) return true;
    const xcb_atom_t desktop = x_.Atom("_NET_WM_WINDOW_TYPE_DESKTOP"), dock = x_.Atom("_NET_WM_WINDOW_TYPE_DOCK");
    return std::none_of(types->begin(), types->end(), [&](xcb_atom_t t) { return t == desktop || t == dock; });
}

Rect X11WindowWatch::DesktopRect() {
    return Rect{0, 0, x_.ScreenWidth(), x_.ScreenHeight()};
}

}  // namespace quorvelle::x11
