// Whether the X server is Xwayland, where pointer barriers stop nothing: it
// queues every motion the compositor sends as absolute.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace quorvelle::x11 {

// The XWAYLAND extension (Xwayland 23.1 and later), else the names that the
// VidMode extension gives for the first monitor (older ones call it
// "XWAYLAND": Debian 12's 22.1.9 as its model, its vendor being "The X.Org
// Foundation"). RandR's output names are no sign: any server may call them so.
bool IsXwayland(xcb_connection_t* connection);

// The vendor and model strings of a VidMode GetMonitor reply, as the server
// sent it (the reply's fixed 32 bytes and what follows); empty where it
// holds none.
struct VidModeMonitorNames {
    std::string_view Vendor;
    std::string_view Model;
};
VidModeMonitorNames VidModeMonitor(const unsigned char* reply, std::size_t size);
bool IsXwaylandMonitor(const VidModeMonitorNames& names);

}  // namespace quorvelle::x11
