/*
 * Rewrites an unmapped window's state list without the hidden atom, sending nothing when that atom
 * is absent.
 */
#include "linux/x11/X11WindowState.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

void ForgetMinimizedState(X11Connection& x, xcb_window_t window) {
    xcb_connection_t* c = x.Conn();
    const auto a = TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A window mapped under an unmapped ancestor is unviewable, not unmapped, so it returns here
    // too.
    if (!a || a->map_state != XCB_MAP_STATE_UNMAPPED) return;
    const xcb_atom_t state = x.Atom("_NET_WM_STATE");
    auto atoms = x.GetCardinals(window, state, XCB_ATOM_ATOM);
    if (!atoms) return;
    // EWMH lets a client set the property itself while its window is withdrawn.
    const xcb_atom_t hidden = x.Atom("_NET_WM_STATE_HIDDEN");
    // Other states keep their order: {A, hidden, B} is written back as {A, B}.
    const auto kept = std::remove(atoms->begin(), atoms->end(), hidden);
    if (kept == atoms->end()) return;
    atoms->erase(kept, atoms->end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms->size()), atoms->data());
    // xcb buffers requests: unflushed, the change could arrive after a map request from another
    // connection.
    x.Flush();
}

}  // namespace quorvelle::x11
