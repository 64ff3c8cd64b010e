#include "x11/X11EventFilter.h"

#include <xcb/xinput.h>

#include <QTimer>
#include <cstdlib>
#include <cstring>

namespace quorvelle::x11 {

namespace {
// XKB's event numbers, as the extension defines them.
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;
}  // namespace

X11EventFilter::X11EventFilter(X11Connection& x, X11HotKeys& hotKeys, X11Lock& lock,
                               std::function<void(HotKeySlot)> onHotKey)
    : x_(x), hotKeys_(hotKeys), lock_(lock), onHotKey_(std::move(onHotKey)) {
    // Qt uses XKB, and an XKB client is told of keymap changes by XKB events,
    // not by MappingNotify; both are watched.
    constexpr const char* kXkb = "XKEYBOARD";
    xcb_connection_t* c = x_.Conn();
    if (auto* r = xcb_query_extension_reply(
            c, xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(kXkb)), kXkb), nullptr)) {
        if (r->present) xkbFirstEvent_ = r->first_event;
        std::free(r);
    }
}

void X11EventFilter::QueueRegrab() {
    if (regrabQueued_) return;
    regrabQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        regrabQueued_ = false;
        hotKeys_.MappingChanged();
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
            if (key->event != x_.Root()) return false;
            const auto slot = hotKeys_.SlotOf(key->detail, key->state);
            if (!slot) return false;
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
            if (m->request != XCB_MAPPING_POINTER) QueueRegrab();
            return false;
        }
        case XCB_GE_GENERIC: {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (lock_.XInputOpcode() != 0 && ge->extension == lock_.XInputOpcode() &&
                ge->event_type == XCB_INPUT_RAW_MOTION) {
                lock_.OnPointerMoved();
                return true;  // ours alone: Qt never asked for raw events
            }
            return false;
        }
        default:
            if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
                const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
                if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify) QueueRegrab();
            }
            return false;
    }
}

}  // namespace quorvelle::x11
