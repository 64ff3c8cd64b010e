#include "linux/x11/X11PointerClip.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "linux/x11/X11StartQueries.h"
#include "linux/x11/XInputMask.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

namespace {

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return std::max(lo, std::min(v, hi));
}

// A request whose failure (a barrier already gone) is expected and ignored:
// its error is discarded instead of reaching Qt's error log.
void IgnoreFailure(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

X11PointerClip::X11PointerClip(X11Connection& x) : x_(x) {
    xcb_connection_t* c = x_.Conn();
    // All asked at once, then read: one round trip (the extensions' presence
    // was asked as the display was reached).
    // Barriers came with XFixes 5; asking for it does not lower what Qt asked for.
    const auto fixes = xcb_xfixes_query_version(c, kBarriersVersion.Major, kBarriersVersion.Minor);
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    const bool xiPresent = xi != nullptr && xi->present != 0;
    // XInput 2 events reach a client once it has said which version it speaks.
    const auto xiVersion = xiPresent ? xcb_input_xi_query_version(c, kXInput2Version.Major, kXInput2Version.Minor)
                                     : xcb_input_xi_query_version_cookie_t{};
    // Which device events Qt selected on the root; an error, refused
    // below XInput 2, is read with its reply and dropped.
    const auto selected =
        xiPresent ? xcb_input_xi_get_selected_events(c, x_.Root()) : xcb_input_xi_get_selected_events_cookie_t{};
    if (const auto r = TakeReply(xcb_xfixes_query_version_reply(c, fixes, nullptr))) {
        barriersAvailable_ = Reaches({r->major_version, r->minor_version}, kBarriersVersion);
    }
    if (xiPresent) {
        xiOpcode_ = xi->major_opcode;
        const auto v = TakeReply(xcb_input_xi_query_version_reply(c, xiVersion, nullptr));
        if (!v || !Reaches({v->major_version, v->minor_version}, kXInput2Version)) xiOpcode_ = 0;
    }
    // Device changes, to know which devices barriers cannot hold. Qt selects
    // them for all devices on the root already; one mask per device and
    // window, so ours is added to whatever it selected.
    std::uint32_t bits = 0;
    if (xiPresent) {
        xcb_generic_error_t* error = nullptr;
        const auto r = TakeReply(xcb_input_xi_get_selected_events_reply(c, selected, &error));
        const Reply<xcb_generic_error_t> refused(error);
        bits = SelectedEvents(r.get(), XCB_INPUT_DEVICE_ALL);
    }
    if (xiOpcode_ != 0) {
        const std::uint32_t wanted = bits | XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED;
        if (wanted != bits) SelectDeviceEvents(c, x_.Root(), XCB_INPUT_DEVICE_ALL, wanted);
    }
    x_.Flush();
}

std::optional<Rect> X11PointerClip::Current() {
    if (!clipped_) return Screen();
    // The barriers hold relative motion; a warp or an absolute device may
    // have put the pointer outside them, and then nothing holds it. Both give
    // an event of their own, so the server is asked only after one, or once
    // the pointer has gone unseen for a while (a warp over another window).
    if (!mayHaveLeft_ && std::chrono::steady_clock::now() - seenInside_ < kPointerTrust) return clip_;
    xcb_connection_t* c = x_.Conn();
    const auto p = TakeReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.Root()), nullptr));
    if (!p) return std::nullopt;
    const bool inside = p->same_screen && p->root_x >= clip_.Left && p->root_x < clip_.Right &&
                        p->root_y >= clip_.Top && p->root_y < clip_.Bottom;
    if (inside) SeenInside();
    return inside ? clip_ : Screen();
}

void X11PointerClip::SeenInside() {
    mayHaveLeft_ = false;
    seenInside_ = std::chrono::steady_clock::now();
}

Rect X11PointerClip::Hold(const Rect& requested) {
    const std::int32_t w = x_.ScreenWidth(), h = x_.ScreenHeight();
    // As on Windows, the clip is the rectangle's part on the screen; right and
    // bottom are exclusive, and an empty rectangle still holds one pixel.
    Rect r{Clamp(requested.Left, 0, w - 1), Clamp(requested.Top, 0, h - 1), Clamp(requested.Right, 0, w),
           Clamp(requested.Bottom, 0, h)};
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    if (r == Rect{0, 0, w, h}) {
        Release();  // the whole screen: nothing to hold
        return r;
    }
    clip_ = r;
    clipped_ = true;
    if (barriersAvailable_) {
        // Where the screen's edge holds already, no barrier is needed.
        std::vector<Barrier> lines;
        if (r.Left > 0) lines.push_back({r.Left, r.Top, r.Left, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X});
        if (r.Right < w) {
            lines.push_back({r.Right, r.Top, r.Right, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X});
        }
        if (r.Top > 0) lines.push_back({r.Left, r.Top, r.Right, r.Top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y});
        if (r.Bottom < h) {
            lines.push_back({r.Left, r.Bottom, r.Right, r.Bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y});
        }
        // Healing the same clip only brings the pointer back: the barriers stand.
        if (lines != barrierLines_ || barriers_.empty()) ReplaceBarriers(lines);
    }
    WatchAbsoluteDevices(true);
    // The barriers reach the server before the pointer is asked for: they
    // stand as soon as a release would have, and a warp passes them anyway.
    x_.Flush();
    BringPointerInside();
    return r;
}

void X11PointerClip::ReplaceBarriers(const std::vector<Barrier>& wanted) {
    xcb_connection_t* c = x_.Conn();
    for (std::uint32_t b : barriers_) IgnoreFailure(c, xcb_xfixes_delete_pointer_barrier_checked(c, b));
    barriers_.clear();
    for (const Barrier& e : wanted) {
        const std::uint32_t id = xcb_generate_id(c);
        // A refused barrier is ignored, like a failed ClipCursor; the tick still holds.
        IgnoreFailure(c,
                      xcb_xfixes_create_pointer_barrier_checked(
                          c, id, x_.Root(), static_cast<std::uint16_t>(e.X1), static_cast<std::uint16_t>(e.Y1),
                          static_cast<std::uint16_t>(e.X2), static_cast<std::uint16_t>(e.Y2), e.Allowed, 0, nullptr));
        barriers_.push_back(id);
    }
    barrierLines_ = wanted;
}

void X11PointerClip::Release() {
    clipped_ = false;
    mayHaveLeft_ = true;
    xcb_connection_t* c = x_.Conn();
    for (std::uint32_t b : barriers_) IgnoreFailure(c, xcb_xfixes_delete_pointer_barrier_checked(c, b));
    barriers_.clear();
    barrierLines_.clear();
    WatchAbsoluteDevices(false);
    x_.Flush();
}

std::vector<std::uint16_t> X11PointerClip::AbsoluteDevices() {
    if (!devicesDirty_) return absoluteDevices_;
    devicesDirty_ = false;
    absoluteDevices_.clear();
    xcb_connection_t* c = x_.Conn();
    const auto r =
        TakeReply(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!r) return absoluteDevices_;
    // Tablets, touch screens, virtual machines' mice: a slave pointer whose x
    // or y moves in absolute mode jumps over barriers.
    for (auto it = xcb_input_xi_query_device_infos_iterator(r.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t* d = it.data;
        if (d->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER || !d->enabled) continue;
        bool absolute = false;
        for (auto ci = xcb_input_xi_device_info_classes_iterator(d); ci.rem; xcb_input_device_class_next(&ci)) {
            if (ci.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) continue;
            const auto* v = reinterpret_cast<const xcb_input_valuator_class_t*>(ci.data);
            absolute = absolute || (v->number <= 1 && v->mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE);
        }
        if (absolute) absoluteDevices_.push_back(d->deviceid);
    }
    return absoluteDevices_;
}

void X11PointerClip::WatchAbsoluteDevices(bool on) {
    if (xiOpcode_ == 0) return;
    const std::vector<std::uint16_t> wanted = on ? AbsoluteDevices() : std::vector<std::uint16_t>{};
    if (wanted == selectedDevices_) return;
    xcb_connection_t* c = x_.Conn();
    for (std::uint16_t d : selectedDevices_) {
        if (std::find(wanted.begin(), wanted.end(), d) == wanted.end()) SelectDeviceEvents(c, x_.Root(), d, 0);
    }
    // Raw events reach the root whatever window the pointer is over.
    for (std::uint16_t d : wanted) SelectDeviceEvents(c, x_.Root(), d, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION);
    selectedDevices_ = wanted;
}

void X11PointerClip::OnInputDevicesChanged() {
    devicesDirty_ = true;
    if (clipped_) {
        WatchAbsoluteDevices(true);
        x_.Flush();
    }
}

void X11PointerClip::OnAbsoluteMotion() {
    QueueCheck();
}

void X11PointerClip::OnPointerCrossed() {
    if (!clipped_) return;
    mayHaveLeft_ = true;
    QueueCheck();
}

void X11PointerClip::QueueCheck() {
    if (!clipped_ || checkQueued_) return;
    // One check for a whole burst of events: after the events queued now.
    checkQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        checkQueued_ = false;
        if (clipped_) BringPointerInside();
    });
}

void X11PointerClip::BringPointerInside() {
    xcb_connection_t* c = x_.Conn();
    const auto p = TakeReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.Root()), nullptr));
    if (!p) return;
    const std::int32_t px = p->root_x, py = p->root_y;
    const std::int32_t nx = Clamp(px, clip_.Left, clip_.Right - 1);
    const std::int32_t ny = Clamp(py, clip_.Top, clip_.Bottom - 1);
    // Inside from here on, whether it was or is put there: warps on one
    // connection are handled in order.
    SeenInside();
    if (nx != px || ny != py) {
        xcb_warp_pointer(c, XCB_NONE, x_.Root(), 0, 0, 0, 0, static_cast<std::int16_t>(nx),
                         static_cast<std::int16_t>(ny));
        xcb_flush(c);
    }
}

}  // namespace quorvelle::x11
