// The clip on X11: XFixes pointer barriers on the clip's edges, the pointer
// brought inside, and a watch on the devices barriers cannot hold (absolute
// pointers), whose moves are brought back as they come. Where the pointer is
// is asked of the server only after an event said it may have left, or once
// a second as a safety net.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Geometry.h"
#include "linux/x11/X11Connection.h"
#include "linux/x11/X11LockTick.h"

namespace quorvelle::x11 {

class X11PointerClip {
public:
    // `x` is the lock's own connection, not Qt's: XInput 2 is still to be
    // asked for on it, and a second word on Qt's could lower what Qt asked for.
    explicit X11PointerClip(X11Connection& x);
    X11PointerClip(const X11PointerClip&) = delete;
    X11PointerClip& operator=(const X11PointerClip&) = delete;

    // The rectangle the pointer is held to now; the screen when nothing holds it.
    std::optional<Rect> Current();
    // Holds the pointer to the rectangle's part on the screen and returns that part.
    Rect Hold(const Rect& requested);
    void Release();

    void OnInputDevicesChanged();
    void OnAbsoluteMotion();  // XInput 2 raw motion of a watched device
    // The pointer entered or left the locked window or its frame: a warp by
    // another client passes the barriers and gives no motion of its own.
    void OnPointerCrossed();
    std::uint8_t XInputOpcode() const { return xiOpcode_; }

private:
    // A barrier's line and the direction it lets through (the way back in).
    struct Barrier {
        std::int32_t X1, Y1, X2, Y2;
        std::uint32_t Allowed;
        friend bool operator==(const Barrier&, const Barrier&) = default;
    };

    Rect Screen() const { return Rect{0, 0, x_.ScreenWidth(), x_.ScreenHeight()}; }
    void ReplaceBarriers(const std::vector<Barrier>& wanted);
    void BringPointerInside();
    void QueueCheck();
    void SeenInside();
    void WatchAbsoluteDevices(bool on);
    std::vector<std::uint16_t> AbsoluteDevices();

    X11Connection& x_;
    // Owns the deferred checks: none runs once the clip is gone.
    QObject context_;
    bool clipped_ = false;
    Rect clip_;
    bool barriersAvailable_ = false;
    std::vector<Barrier> barrierLines_;
    std::vector<std::uint32_t> barriers_;

    // Devices whose moves barriers cannot hold, watched while clipped.
    std::uint8_t xiOpcode_ = 0;
    std::vector<std::uint16_t> absoluteDevices_;
    bool devicesDirty_ = true;
    std::vector<std::uint16_t> selectedDevices_;
    bool checkQueued_ = false;

    // Whether the pointer may have left the clip since it was last seen
    // inside, and when that was: between the two, the tick asks nothing.
    bool mayHaveLeft_ = true;
    std::chrono::steady_clock::time_point seenInside_{};
};

}  // namespace quorvelle::x11
