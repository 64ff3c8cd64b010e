// Where the instance of this user and X display lives: the display as its
// server names it, and the socket's name and path in a folder only the user
// can reach (/run/user/<uid>, else /tmp/quorvelle-<uid>).
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <string>

namespace quorvelle::qt {

// The display as its X server names it, read from the connection: ":1" for
// the local server of display 1 however DISPLAY spelled it (":1", ":1.0",
// "unix:1"), "address:N" for a server reached over TCP.
std::string DisplayOf(xcb_connection_t* connection);

// The socket's file name, inside the instance folder.
std::string InstanceName(uid_t user, const std::string& display);
// The socket's path: the name inside InstanceFolder(); empty when there is
// no private folder to put it in.
std::string InstancePath(uid_t user, const std::string& display);

}  // namespace quorvelle::qt
