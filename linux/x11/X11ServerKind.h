// Whether the X server is Xwayland, where pointer barriers stop nothing: it
// queues every motion the compositor sends as absolute.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace quorvelle::x11 {

// The XWAYLAND extension (Xwayland 23.1 and later), else the monitor that the
// VidMode extension gives for the first screen: older ones name its model
// "XWAYLAND" (their vendor is the X.Org Foundation's).
// RandR's output names are no sign: any server may call them so.
bool IsXwayland(xcb_connection_t* connection);

// The vendor string of a VidMode GetMonitor reply, as the server sent it
// (the reply's fixed 32 bytes and what follows); empty when it holds none.
std::string_view VidModeVendor(const unsigned char* reply, std::size_t size);
// Its model string, which follows the vendor's, padded to 4 bytes.
std::string_view VidModeModel(const unsigned char* reply, std::size_t size);

}  // namespace quorvelle::x11
