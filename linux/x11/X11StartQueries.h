// What the start asks the X server on the lock's connection the moment the
// display is reached, before Qt starts: whether the extensions the lock uses
// are there, and the atoms it names. All sent at once without waiting; the
// answers are read, one round trip for them all, as the lock is made. Each
// extension's version is then asked in one batch with the lock's other first
// questions, never one by one.
#pragma once

#include <cstdint>

#include "linux/x11/X11Connection.h"

namespace quorvelle::x11 {

// An extension's version as the server gave it.
struct ExtensionVersion {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
};

// The versions the lock asks for, each the first with what it uses.
inline constexpr ExtensionVersion kBarriersVersion{5, 0};  // XFixes: pointer barriers
inline constexpr ExtensionVersion kXInput2Version{2, 0};   // XInput: raw motion, device changes
inline constexpr ExtensionVersion kMonitorsVersion{1, 5};  // RandR: monitors

// Whether the server's version is `wanted` or later.
constexpr bool Reaches(ExtensionVersion server, ExtensionVersion wanted) {
    return server.Major > wanted.Major || (server.Major == wanted.Major && server.Minor >= wanted.Minor);
}

// Sends the questions without reading an answer.
void AskAtStart(X11Connection& x);

}  // namespace quorvelle::x11
