// The lock's pace on X11. Its events (the active window, the locked window's
// moves and end, crossings of its edges, absolute devices' motion) heal at
// once; the tick is only the safety net for what no event reports: a warp
// that crosses no edge (into the inset strips, onto a window over the locked
// one) and a window gone without a DestroyNotify.
#pragma once

#include <chrono>

namespace quorvelle::x11 {

inline constexpr std::chrono::milliseconds kLockTickPeriod{1000};

// How long the pointer is taken to be where it was last seen inside the clip
// when no event says otherwise: a little under the tick's period, so that
// every tick asks where it is and the net looks once a second, not every
// other second.
inline constexpr std::chrono::milliseconds kPointerTrust{900};
static_assert(kPointerTrust < kLockTickPeriod, "each tick must ask where the pointer is");

}  // namespace quorvelle::x11
