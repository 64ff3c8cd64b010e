// Which way this desktop lets the program hold the real cursor, chosen once
// at start from what the session says of itself. Pointer barriers hold only
// on an X server of its own: under Xwayland they stop nothing, since every
// motion there arrives as absolute, so a Wayland desktop needs its
// compositor's help (sway's input mapping, our GNOME Shell extension) or
// holds nothing at all.
#pragma once

#include <string>
#include <string_view>

namespace quorvelle {

enum class LockBackendKind {
    X11Barriers,  // XFixes pointer barriers on an X server that is not Xwayland
    Sway,         // sway's IPC: the pointer mapped to the window's region
    GnomeShell,   // our GNOME Shell extension's barriers, over D-Bus
    None,         // nothing here can hold the cursor: no lock is taken
};

struct DesktopFacts {
    std::string WaylandDisplay;  // WAYLAND_DISPLAY
    std::string SessionType;     // XDG_SESSION_TYPE
    std::string CurrentDesktop;  // XDG_CURRENT_DESKTOP, as "ubuntu:GNOME"
    std::string SwaySocket;      // SWAYSOCK
    // The X server is Xwayland: its XWAYLAND extension (Xwayland 23.1 on), or
    // the VidMode monitor vendor "XWAYLAND" older ones give.
    bool XServerIsXwayland = false;
    bool SwayAnswers = false;          // sway's IPC socket took a connection
    bool GnomeExtensionOnBus = false;  // the extension's D-Bus name has an owner
};

// A Wayland session, as the variables say: a compositor's socket, or a
// session type of "wayland".
bool IsWaylandSession(const DesktopFacts& facts);
LockBackendKind ChooseLockBackend(const DesktopFacts& facts);
// "x11", "sway", "gnome-shell", "none": for the log and the tests.
std::string_view LockBackendName(LockBackendKind kind);

}  // namespace quorvelle
