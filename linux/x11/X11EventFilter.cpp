#include "linux/x11/X11EventFilter.h"

#include <xcb/xinput.h>

#include <QTimer>

namespace quorvelle::x11 {

X11EventFilter::X11EventFilter(X11Connection& x, X11HotKeys& hotKeys, X11Lock& lock,
                               std::function<void(HotKeySlot)> onHotKey)
    : x_(x), hotKeys_(hotKeys), lock_(lock), onHotKey_(std::move(onHotKey)) {}

void X11EventFilter::QueueRegrab() {
    if (regrabQueued_) return;
    regrabQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        regrabQueued_ = false;
        hotKeys_.MappingChanged();
    });
}

void X11EventFilter::QueueGroupChange() {
    if (groupChangeQueued_) return;
    groupChangeQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        groupChangeQueued_ = false;
        hotKeys_.GroupChanged();
    });
}

bool X11EventFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            // The free key's repeats and release come wherever the focus
            // is and with whatever modifiers are still down; a release is
            // taken once the events at hand are handled, unless a repeat's
            // press took it back.
            if (type == XCB_KEY_PRESS && hotKeys_.FreeKeyHeldAs(key->detail)) {
                hotKeys_.FreeKeyPressed(key->detail);
                return true;
            }
            if (type == XCB_KEY_RELEASE && hotKeys_.FreeKeyReleased(key->detail)) {
                QTimer::singleShot(0, &context_, [this] {
                    if (hotKeys_.SettleFreeKey() && onHotKeyReleased_) onHotKeyReleased_(HotKeySlot::Free);
                });
                return true;
            }
            if (key->event != x_.Root()) return false;
            const auto slot = hotKeys_.SlotOf(key->detail, key->state);
            if (!slot) return false;
            if (type == XCB_KEY_PRESS) {
                if (*slot == HotKeySlot::Free) hotKeys_.FreeKeyPressed(key->detail);
                QTimer::singleShot(0, &context_, [this, slot] { onHotKey_(*slot); });
            }
            return true;
        }
        // The lock's events: the active window, the locked window and its
        // frame, the screen's size. Qt sees every one of them too.
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            lock_.Windows().OnPropertyChanged(p->window, p->atom);
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (e->window == x_.Root() && e->event == x_.Root()) {
                if (e->width != x_.ScreenWidth() || e->height != x_.ScreenHeight()) {
                    x_.ScreenResized(e->width, e->height);
                    lock_.Windows().OnScreenResized();
                } else {
                    lock_.Windows().OnMonitorsChanged();  // RandR says so when a monitor is set or removed
                }
            } else if (e->event == e->window) {
                lock_.Windows().OnConfigured(*e);
            }
            return false;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // Into or out of one of its own child windows, the pointer stays
            // in the window; any other crossing may have taken it out of the clip.
            auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(event);
            if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR && lock_.Windows().IsWatchedOrFrame(e->event)) {
                lock_.Pointer().OnPointerCrossed();
            }
            return false;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (e->event == e->window) lock_.Windows().OnDestroyed(e->window);
            return false;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            // A withdrawing client sends its own to the root (ICCCM 4.1.4).
            const bool byClient = (event->response_type & 0x80) != 0 && e->event == x_.Root();
            if (e->event == e->window || byClient) lock_.Windows().OnUnmapped(e->window, byClient);
            return false;
        }
        case XCB_MAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e->event == e->window) lock_.Windows().OnMapped(e->window);
            return false;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (e->event == e->window) lock_.Windows().OnReparented(e->window);
            return false;
        }
        case XCB_MAPPING_NOTIFY: {
            auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            if (m->request != XCB_MAPPING_POINTER) QueueRegrab();
            return false;
        }
        case XCB_GE_GENERIC: {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (lock_.Pointer().XInputOpcode() == 0 || ge->extension != lock_.Pointer().XInputOpcode()) return false;
            if (ge->event_type == XCB_INPUT_RAW_MOTION) {
                lock_.Pointer().OnAbsoluteMotion();
                return true;  // ours alone: Qt never asked for raw events
            }
            if (ge->event_type == XCB_INPUT_HIERARCHY || ge->event_type == XCB_INPUT_DEVICE_CHANGED) {
                lock_.Pointer().OnInputDevicesChanged();
            }
            return false;
        }
        default:
            // Qt uses XKB, and an XKB client is told of keymap changes by XKB
            // events, not by MappingNotify; both are watched. Qt needs these
            // events too.
            switch (hotKeys_.ClassifyXkbEvent(event)) {
                case X11HotKeys::XkbChange::Keymap:
                    QueueRegrab();
                    break;
                case X11HotKeys::XkbChange::Group:
                    QueueGroupChange();
                    break;
                case X11HotKeys::XkbChange::None:
                    break;
            }
            return false;
    }
}

}  // namespace quorvelle::x11
