#include "linux/x11/X11StartQueries.h"

#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace quorvelle::x11 {

void AskAtStart(X11Connection& x) {
    xcb_connection_t* c = x.Conn();
    for (xcb_extension_t* extension : {&xcb_xfixes_id, &xcb_input_id, &xcb_randr_id}) {
        xcb_prefetch_extension_data(c, extension);
    }
    // The window manager's and the active window's, which the lock reads as it is made.
    x.PrefetchAtoms({"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST",
                     "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "WM_STATE"});
}

}  // namespace quorvelle::x11
