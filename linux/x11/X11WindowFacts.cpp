#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Text.h"
#include "linux/x11/X11WindowWatch.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

// X11WindowWatch: what a window says of itself: its title, its program, its
// state, whether it is there and whether it may be locked.

namespace {

constexpr std::size_t kMaxTitleBytes = 254;  // what GetWindowTextA gives in 255 bytes with its NUL
constexpr std::uint32_t kIconicState = 3;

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

}  // namespace

std::string CutUtf8(std::string text, std::size_t maxBytes) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return std::string(quorvelle::CutUtf8(text, maxBytes));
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

}  // namespace quorvelle::x11
