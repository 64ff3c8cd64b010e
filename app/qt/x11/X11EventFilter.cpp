/*
 * Watches the X events that Qt receives and picks out those that concern the hot keys and the
 * cursor lock. Hot-key and keyboard-change work is put off with zero timers until Qt has finished
 * with the current event, while root property changes and raw pointer motion go to the lock at
 * once. Returning true hides an event from Qt; returning false lets Qt handle it too.
 */
#include "x11/X11EventFilter.h"

#include <xcb/xinput.h>

#include <QTimer>

namespace quorvelle::x11 {

X11EventFilter::X11EventFilter(X11Connection& x, X11HotKeys& hotKeys, X11Lock& lock,
                               std::function<void(HotKeySlot)> onHotKey)
    : x_(x), hotKeys_(hotKeys), lock_(lock), onHotKey_(std::move(onHotKey)) {}

// One key map change can bring several events. The flag merges them: three notices before the
// timer fires lead to a single regrab.
void X11EventFilter::QueueRegrab() {
    if (regrabQueued_) return;
    regrabQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        // Cleared before the work, so a change reported during the regrab queues another one.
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
    // The top bit marks events sent by another client with SendEvent; without the mask they would
    // match no case.
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            // The hot keys are grabbed on the root window, so their events name it; keys typed
            // into our own windows name those and stay with Qt.
            if (key->event != x_.Root()) return false;
            const auto slot = hotKeys_.SlotOf(key->detail, key->state);
            if (!slot) return false;
            // Only the press acts. The release is still swallowed below, because Qt never saw the
            // press that belongs to it.
            if (type == XCB_KEY_PRESS) {
                QTimer::singleShot(0, &context_, [this, slot] { onHotKey_(*slot); });
            }
            return true;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (p->window == x_.Root()) lock_.OnRootPropertyChanged(p->atom);
            return false;  // Qt watches root properties too
        }
        case XCB_MAPPING_NOTIFY: {
            auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            // Pointer button mappings do not affect keys. Modifier mappings do, since the lock and
            // Alt masks are derived from them.
            if (m->request != XCB_MAPPING_POINTER) QueueRegrab();
            return false;
        }
        case XCB_GE_GENERIC: {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            // Extension opcodes are assigned by the server at run time, so the lock's value is
            // compared, and zero matches nothing.
            if (lock_.XInputOpcode() != 0 && ge->extension == lock_.XInputOpcode() &&
                ge->event_type == XCB_INPUT_RAW_MOTION) {
                lock_.OnPointerMoved();
                return true;  // ours alone: Qt never asked for raw events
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
