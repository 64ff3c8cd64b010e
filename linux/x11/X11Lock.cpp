#include "linux/x11/X11Lock.h"

#include <xcb/xinput.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <cstdlib>

#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

X11Lock::X11Lock(X11Connection& qt, std::unique_ptr<X11Connection> own)
    : own_(std::move(own)), x_(*own_), watch_(x_, qt, [this](LockEvent e) { Queue(e); }), clip_(x_) {
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_.Conn()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { ReadEvents(true); });
    // A reply waited for elsewhere (the tick, a lock taken) may have read
    // events off the socket: they are handled before the loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_, [this] { ReadEvents(false); });
    }
}

void X11Lock::ReadEvents(bool fromSocket) {
    xcb_connection_t* c = x_.Conn();
    reading_ = true;
    for (;;) {
        while (const auto e = TakeReply(fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c))) {
            OnXEvent(e.get());
        }
        if (burst_.Empty()) break;
        // Its requests' replies may bring more events with them.
        RunQueued();
        fromSocket = false;
    }
    reading_ = false;
    // The server went away: Qt ends the program on its own connection.
    if (xcb_connection_has_error(c) && notifier_) notifier_->setEnabled(false);
}

void X11Lock::Queue(LockEvent event) {
    if (burst_.Add(event) && !reading_) QTimer::singleShot(0, &context_, [this] { RunQueued(); });
}

void X11Lock::RunQueued() {
    if (burst_.Empty()) return;
    const WindowId watched = watch_.Settle();
    const std::optional<LockEvent> event = burst_.Take(watched != 0, watch_.WatchedGone());
    if (!event || !onEvent_) return;
    switch (*event) {
        case LockEvent::WindowGone:
        case LockEvent::WindowMoved:
            onEvent_(*event, watched);
            break;
        case LockEvent::DisplayChanged:
            onEvent_(*event, 0);
            break;
        case LockEvent::ForegroundChanged:
            onEvent_(*event, ForegroundWindow());
            break;
    }
}

void X11Lock::OnXEvent(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
        // The active window, the locked window and its frame, the screen's size.
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            watch_.OnPropertyChanged(p->window, p->atom);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->window == x_.Root() && e->event == x_.Root()) {
                if (e->width != x_.ScreenWidth() || e->height != x_.ScreenHeight()) {
                    x_.ScreenResized(e->width, e->height);
                    watch_.OnScreenResized();
                } else {
                    watch_.OnMonitorsChanged();  // RandR says so when a monitor is set or removed
                }
            } else if (e->event == e->window) {
                watch_.OnConfigured(*e);
            }
            return;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // Into or out of one of its own child windows, the pointer stays
            // in the window; any other crossing may have taken it out of the clip.
            auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR && watch_.IsWatchedOrFrame(e->event)) {
                clip_.OnPointerCrossed();
            }
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (e->event == e->window) watch_.OnDestroyed(e->window);
            return;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            // A withdrawing client sends its own to the root (ICCCM 4.1.4).
            const bool byClient = (event->response_type & 0x80) != 0 && e->event == x_.Root();
            if (e->event == e->window || byClient) watch_.OnUnmapped(e->window, byClient);
            return;
        }
        case XCB_MAP_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (e->event == e->window) watch_.OnMapped(e->window);
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (e->event == e->window) watch_.OnReparented(e->window);
            return;
        }
        case XCB_GE_GENERIC: {
            // Input devices, and the motion of those barriers cannot hold.
            auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (clip_.XInputOpcode() == 0 || ge->extension != clip_.XInputOpcode()) return;
            if (ge->event_type == XCB_INPUT_RAW_MOTION) {
                clip_.OnAbsoluteMotion();
                return;
            }
            if (ge->event_type == XCB_INPUT_HIERARCHY || ge->event_type == XCB_INPUT_DEVICE_CHANGED) {
                clip_.OnInputDevicesChanged();
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace quorvelle::x11
