#include "lock/LockBackend.h"

namespace quorvelle {

bool IsWaylandSession(const DesktopFacts& facts) {
    return !facts.WaylandDisplay.empty() || facts.SessionType == "wayland";
}

LockBackendKind ChooseLockBackend(const DesktopFacts& facts) {
    // An X server of its own (an X11 session, or Xephyr or Xvfb inside a
    // Wayland one) keeps its barriers, whatever the variables say.
    if (!facts.XServerIsXwayland) return LockBackendKind::X11Barriers;
    if (!facts.SwaySocket.empty() && facts.SwayAnswers) return LockBackendKind::Sway;
    if (facts.GnomeExtensionOnBus) return LockBackendKind::GnomeShell;
    return LockBackendKind::None;
}

std::string_view LockBackendName(LockBackendKind kind) {
    switch (kind) {
        case LockBackendKind::X11Barriers:
            return "x11";
        case LockBackendKind::Sway:
            return "sway";
        case LockBackendKind::GnomeShell:
            return "gnome-shell";
        case LockBackendKind::None:
            break;
    }
    return "none";
}

}  // namespace quorvelle
