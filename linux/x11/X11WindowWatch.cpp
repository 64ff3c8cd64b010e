#include "linux/x11/X11WindowWatch.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "linux/x11/X11StartQueries.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

namespace {

// ICCCM WM_STATE values.
constexpr std::uint32_t kWithdrawnState = 0;
// The pointer crossing into or out of the locked window or its frame.
constexpr std::uint32_t kCrossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

// A request whose failure (the window already gone) is expected and ignored:
// its error is discarded instead of reaching Qt's error log.
void IgnoreFailure(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

X11WindowWatch::X11WindowWatch(X11Connection& x, const X11Connection& qt, std::function<void(LockEvent)> queue)
    : x_(x), qt_(qt), queue_(std::move(queue)) {
    xcb_connection_t* c = x_.Conn();
    // Both asked, then both read: one round trip.
    // Monitors came with RandR 1.5; asking does not lower what Qt asked for.
    const xcb_query_extension_reply_t* rr = xcb_get_extension_data(c, &xcb_randr_id);
    const bool randr = rr != nullptr && rr->present != 0;
    const auto version = randr ? xcb_randr_query_version(c, kMonitorsVersion.Major, kMonitorsVersion.Minor)
                               : xcb_randr_query_version_cookie_t{};
    const auto attributes = xcb_get_window_attributes(c, x_.Root());
    if (randr) {
        if (const auto r = TakeReply(xcb_randr_query_version_reply(c, version, nullptr))) {
            randrMonitors_ = Reaches({r->major_version, r->minor_version}, kMonitorsVersion);
        }
    }
    // Root property changes (the active window, the window manager) and its
    // size (RandR); on Qt's connection, Qt's own mask on the root is kept.
    if (const auto a = TakeReply(xcb_get_window_attributes_reply(c, attributes, nullptr))) {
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

}  // namespace quorvelle::x11
