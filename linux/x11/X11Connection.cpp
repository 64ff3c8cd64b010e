/*
 * Borrows Qt's xcb connection or takes over another one, settles on one screen's root window, and
 * answers atom and property questions there. Atoms move from asked to known: PrefetchAtoms keeps
 * the cookies of requests it sent, and Atom takes a cookie out, waits for the reply and caches the
 * value. Property reads wait for the server each time, while SendRootMessage only sends.
 */
#include "linux/x11/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

X11Connection* X11Connection::FromQt() {
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr || native->connection() == nullptr) return nullptr;
    xcb_connection_t* conn = native->connection();
    // The default screen of the display Qt opened.
    int screenNumber = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        // The screen is the number after the last dot, so ":0.1" gives 1. A dot followed by a
        // colon belongs to the host name, as in "a.b:0", and leaves screen 0.
        if (const char* dot = std::strrchr(display, '.'); dot && std::strchr(dot, ':') == nullptr) {
            screenNumber = std::atoi(dot + 1);
        }
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // Stops at the last screen, so it.data stays valid: with two screens, number 5 gives the
    // second.
    for (int i = 0; i < screenNumber && it.rem > 1; ++i) xcb_screen_next(&it);
    static X11Connection instance(conn, it.data, false);
    return &instance;
}

std::unique_ptr<X11Connection> X11Connection::Adopt(xcb_connection_t* conn, int screenNumber) {
    if (xcb_connection_has_error(conn)) {
        // xcb returns a connection object even when connecting failed, and it must still be freed.
        xcb_disconnect(conn);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem > 1; ++i) xcb_screen_next(&it);
    return std::unique_ptr<X11Connection>(new X11Connection(conn, it.data, true));
}

X11Connection::~X11Connection() {
    // A borrowed connection lives on, and unread replies would stay queued in it.
    for (const auto& [name, cookie] : asked_) xcb_discard_reply(conn_, cookie.sequence);
    if (owned_) xcb_disconnect(conn_);
}

X11Connection::X11Connection(xcb_connection_t* conn, xcb_screen_t* screen, bool owned)
    : conn_(conn),
      owned_(owned),
      root_(screen->root),
      screenWidth_(screen->width_in_pixels),
      screenHeight_(screen->height_in_pixels) {}

void X11Connection::PrefetchAtoms(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (atoms_.count(name) != 0 || asked_.count(name) != 0) continue;
        asked_.emplace(name, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    }
    xcb_flush(conn_);
}

xcb_atom_t X11Connection::Atom(const std::string& name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    xcb_intern_atom_cookie_t cookie{};
    if (auto it = asked_.find(name); it != asked_.end()) {
        cookie = it->second;
        // A reply can be read only once, so its cookie leaves the map before the wait.
        asked_.erase(it);
    } else {
        cookie = xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    }
    const auto reply = TakeReply(xcb_intern_atom_reply(conn_, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    // A failed request is not cached: the next call asks again.
    if (atom != XCB_NONE) atoms_.emplace(name, atom);
    return atom;
}

std::optional<X11Connection::Property> X11Connection::GetProperty(xcb_window_t window, xcb_atom_t property,
                                                                  xcb_atom_t type, std::uint32_t maxLongs) {
    // maxLongs counts units of four bytes: the default 1024 reads at most 4096 bytes, and a longer
    // value comes back cut.
    const auto reply = TakeReply(
        xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, window, property, type, 0, maxLongs), nullptr));
    if (!reply) return std::nullopt;  // the window is gone: an error, discarded with the reply
    std::optional<Property> result;
    if (reply->type != XCB_NONE && reply->format != 0) {
        const int length = xcb_get_property_value_length(reply.get());
        result = Property{reply->type, reply->format,
                          std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                      static_cast<std::size_t>(length))};
    }
    return result;
}

std::optional<std::vector<std::uint32_t>> X11Connection::GetCardinals(xcb_window_t window, xcb_atom_t property,
                                                                      xcb_atom_t type) {
    auto p = GetProperty(window, property, type);
    // A property of another type than asked arrives without bytes, so the vector can be empty even
    // on success.
    if (!p || p->Format != 32) return std::nullopt;
    std::vector<std::uint32_t> values(p->Bytes.size() / 4);
    std::memcpy(values.data(), p->Bytes.data(), values.size() * 4);
    return values;
}

void X11Connection::SendRootMessage(xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    // The window manager holds the redirect selection on the root, so this mask reaches it.
    xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(conn_);
}

}  // namespace quorvelle::x11
