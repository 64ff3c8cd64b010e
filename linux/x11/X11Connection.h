// An X connection with the root window and the atoms the program names:
// Qt's own, which the hot keys and the windows use, or one of the lock's own
// (see X11Lock).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvelle::x11 {

class X11Connection {
public:
    // Takes the connection Qt opened; nullptr when Qt runs on no X display.
    static X11Connection* FromQt();
    // Takes an open connection (to `screenNumber` of its display), closed
    // with the object; nullptr, and the connection closed, when it broke.
    static std::unique_ptr<X11Connection> Adopt(xcb_connection_t* conn, int screenNumber);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* Conn() const { return conn_; }
    xcb_window_t Root() const { return root_; }
    // The root window's size as it is now: RandR may change it at any time.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    // From the root window's ConfigureNotify.
    void ScreenResized(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    xcb_atom_t Atom(const std::string& name);
    // Asks for these atoms at once, without waiting: Atom() then reads each
    // answer as it is first named, one round trip for them all.
    void PrefetchAtoms(std::initializer_list<const char*> names);

    // A property's raw bytes, with its type and format; nullopt when missing.
    struct Property {
        xcb_atom_t Type = XCB_NONE;
        std::uint8_t Format = 0;
        std::string Bytes;
    };
    std::optional<Property> GetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                        std::uint32_t maxLongs = 1024);
    std::optional<std::vector<std::uint32_t>> GetCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    // Sends an EWMH client message to the root window, as pagers do.
    void SendRootMessage(xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]);

    void Flush() { xcb_flush(conn_); }

private:
    X11Connection(xcb_connection_t* conn, xcb_screen_t* screen, bool owned);
    xcb_connection_t* conn_;
    bool owned_;
    xcb_window_t root_;
    int screenWidth_;
    int screenHeight_;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    std::unordered_map<std::string, xcb_intern_atom_cookie_t> asked_;
};

}  // namespace quorvelle::x11
