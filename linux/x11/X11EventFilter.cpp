#include "linux/x11/X11EventFilter.h"

#include <xcb/xinput.h>

#include <QTimer>

namespace quorvelle::x11 {

X11EventFilter::X11EventFilter(X11Connection& x, X11HotKeys& hotKeys, std::function<void(HotKeySlot)> onHotKey)
    : x_(x), hotKeys_(hotKeys), onHotKey_(std::move(onHotKey)) {}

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
    // A modifier alone as the free key, heard from its raw events: nothing
    // of the keyboard is taken from the program in front, and Qt needs none
    // of them.
    switch (hotKeys_.OnRawKeyEvent(event)) {
        case X11HotKeys::RawKey::Press:
            if (hotKeys_.FreeKeyPressed(static_cast<xcb_keycode_t>(
                    reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event)->detail))) {
                QTimer::singleShot(0, &context_, [this] { onHotKey_(HotKeySlot::Free); });
            }
            return true;
        case X11HotKeys::RawKey::Release:
            if (hotKeys_.FreeKeyReleased(static_cast<xcb_keycode_t>(
                    reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event)->detail))) {
                QTimer::singleShot(0, &context_, [this] {
                    if (hotKeys_.SettleFreeKey() && onHotKeyReleased_) onHotKeyReleased_(HotKeySlot::Free);
                });
            }
            return true;
        case X11HotKeys::RawKey::None:
            break;
    }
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
        case XCB_MAPPING_NOTIFY: {
            auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            if (m->request != XCB_MAPPING_POINTER) QueueRegrab();
            return false;
        }
        default:
            break;
    }
    // Qt uses XKB, and an XKB client is told of keymap changes by XKB
    // events, not by MappingNotify; both are watched. Qt needs these events
    // too.
    switch (hotKeys_.ClassifyXkbEvent(event)) {
        case X11HotKeys::XkbChange::Keymap:
            QueueRegrab();
            return false;
        case X11HotKeys::XkbChange::Group:
            QueueGroupChange();
            return false;
        case X11HotKeys::XkbChange::None:
            break;
    }
    return false;
}

}  // namespace quorvelle::x11
