// Which way the cursor is held, from what the session says of itself.
#include <gtest/gtest.h>

#include "lock/LockBackend.h"

namespace quorvelle {
namespace {

// Two answers are checked for each session, and they can differ. An X server that isn't Xwayland
// gives X11Barriers even inside Wayland. Under Xwayland a backend is chosen only if sway answers
// or the GNOME extension is on the bus, and otherwise it is None.
TEST(LockBackend, TheXServerDecidesThenTheCompositorsHelp) {
    struct Case {
        const char* Name;
        DesktopFacts Facts;
        LockBackendKind Backend;
        bool Wayland;
    };
    DesktopFacts x11Session;
    x11Session.SessionType = "x11";
    x11Session.CurrentDesktop = "XFCE";
    // Only the Wayland display differs from the plain X11 session, so this turns IsWaylandSession
    // true and must leave the backend alone.
    DesktopFacts nestedX = x11Session;  // Xephyr or Xvfb inside a Wayland session
    nestedX.WaylandDisplay = "wayland-0";
    DesktopFacts sway;
    sway.WaylandDisplay = "wayland-1";
    sway.SessionType = "wayland";
    sway.CurrentDesktop = "sway";
    sway.SwaySocket = "/run/user/1000/sway-ipc.1000.42.sock";
    sway.XServerIsXwayland = true;
    sway.SwayAnswers = true;
    // The socket path is still set in this copy, which shows that the path alone doesn't select
    // sway.
    DesktopFacts swayGone = sway;  // a socket left by a sway that ended
    swayGone.SwayAnswers = false;
    DesktopFacts gnome;
    gnome.WaylandDisplay = "wayland-0";
    gnome.SessionType = "wayland";
    // The desktop is a colon-separated list here, so comparing the whole string with "GNOME" would
    // fail.
    gnome.CurrentDesktop = "ubuntu:GNOME";
    gnome.XServerIsXwayland = true;
    gnome.GnomeExtensionOnBus = true;
    DesktopFacts gnomeWithout = gnome;  // the extension not enabled
    gnomeWithout.GnomeExtensionOnBus = false;
    // No session type is set, so the display name alone must mark this as Wayland; typeOnly below
    // covers the reverse.
    DesktopFacts plasma;
    plasma.WaylandDisplay = "wayland-0";
    plasma.CurrentDesktop = "KDE";
    plasma.XServerIsXwayland = true;
    DesktopFacts typeOnly;  // a session that names its type and no socket
    typeOnly.SessionType = "wayland";
    typeOnly.XServerIsXwayland = true;
    const Case cases[] = {
        {"an X11 session", x11Session, LockBackendKind::X11Barriers, false},
        {"an X server of its own inside Wayland", nestedX, LockBackendKind::X11Barriers, true},
        {"sway", sway, LockBackendKind::Sway, true},
        {"sway's socket with no sway", swayGone, LockBackendKind::None, true},
        {"GNOME with the extension", gnome, LockBackendKind::GnomeShell, true},
        {"GNOME without it", gnomeWithout, LockBackendKind::None, true},
        {"KDE Plasma", plasma, LockBackendKind::None, true},
        {"Wayland named by the session type", typeOnly, LockBackendKind::None, true},
        {"nothing said at all", DesktopFacts{}, LockBackendKind::X11Barriers, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooseLockBackend(c.Facts), c.Backend);
        EXPECT_EQ(IsWaylandSession(c.Facts), c.Wayland);
    }
    EXPECT_EQ(LockBackendName(LockBackendKind::None), "none");
    EXPECT_EQ(LockBackendName(LockBackendKind::Sway), "sway");
}

}  // namespace
}  // namespace quorvelle
