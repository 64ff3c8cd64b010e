// The EWMH state our own window carries while withdrawn (hidden to the tray).
#pragma once

#include <xcb/xcb.h>

#include "linux/x11/X11Connection.h"

namespace quorvelle::x11 {

// Before a withdrawn window is mapped again: takes away the
// _NET_WM_STATE_HIDDEN a window manager left on it when it was minimized
// (awesome does), so that the manager maps it as a normal window instead of
// minimizing it again. A mapped window is left alone: its state is the
// manager's to change.
void ForgetMinimizedState(X11Connection& x, xcb_window_t window);

}  // namespace quorvelle::x11
