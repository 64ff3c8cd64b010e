#include <algorithm>
#include <cstdlib>
#include <string>

#include "linux/x11/X11WindowWatch.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

// X11WindowWatch: the window manager and the active window it names (EWMH),
// else the input focus climbed to its top level.

void X11WindowWatch::ReadWindowManager() {
    Deselect(wmCheck_);
    netActiveWindow_ = false;
    netClientList_ = false;
    activeDirty_ = true;
    rectDirty_ = true;  // frame extents count only while their manager runs
    // EWMH: the root names a window of the window manager that names itself;
    // a stale name is left behind by a window manager that died.
    const auto check = x_.GetCardinals(x_.Root(), x_.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->empty()) return;
    const xcb_window_t w = (*check)[0];
    auto selection = Select(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);  // its end tells us the manager is gone
    if (!selection) return;
    const auto self = x_.GetCardinals(w, x_.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!self || self->empty() || (*self)[0] != w) {
        Deselect(*selection);
        return;
    }
    wmCheck_ = *selection;
    const xcb_atom_t wanted = x_.Atom("_NET_ACTIVE_WINDOW");
    if (auto atoms = x_.GetCardinals(x_.Root(), x_.Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        netActiveWindow_ = std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
        const xcb_atom_t clients = x_.Atom("_NET_CLIENT_LIST");
        netClientList_ = std::find(atoms->begin(), atoms->end(), clients) != atoms->end();
    }
}

WindowId X11WindowWatch::ForegroundWindow() {
    if (netActiveWindow_) {
        // Followed through property events: a tick costs no request while
        // nothing changes.
        if (activeDirty_) {
            auto v = x_.GetCardinals(x_.Root(), x_.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
            active_ = (v && !v->empty()) ? (*v)[0] : 0;
            activeDirty_ = false;
        }
        return active_;
    }
    // No window manager keeps it: the input focus, climbed to its top level.
    xcb_connection_t* c = x_.Conn();
    const auto f = TakeReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!f) return 0;
    const xcb_window_t w = f->focus;
    if (w == XCB_NONE || w == XCB_INPUT_FOCUS_POINTER_ROOT || w == x_.Root()) return 0;
    return TopLevelOf(w);
}

}  // namespace quorvelle::x11
