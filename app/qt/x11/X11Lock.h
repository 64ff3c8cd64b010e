// The cursor lock's system side on X11: the active window (EWMH), its outer
// rectangle and title, and the clip as four XFixes pointer barriers plus a
// watch that brings back what barriers let through (absolute devices, warps).
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "lock/CursorLock.h"
#include "x11/X11Connection.h"

namespace quorvelle::x11 {

class X11Lock final : public LockOs {
public:
    explicit X11Lock(X11Connection& x);

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    void Clip(const Rect& r) override;
    Rect DesktopRect() override;

    // From the event filter.
    void OnRootPropertyChanged(xcb_atom_t atom);
    void OnPointerMoved();  // XInput 2 raw motion, any master pointer
    std::uint8_t XInputOpcode() const { return xiOpcode_; }

private:
    void Unclip();
    void BringPointerInside();
    void ReadSupported();
    void WatchPointer(bool on);

    X11Connection& x_;
    bool netActiveWindow_ = false;  // the window manager keeps _NET_ACTIVE_WINDOW
    bool activeDirty_ = true;       // re-read on the next request, only after a change
    WindowId active_ = 0;
    bool clipped_ = false;
    Rect clip_;
    std::vector<std::uint32_t> barriers_;
    bool barriersAvailable_ = false;
    std::uint8_t xiOpcode_ = 0;
    bool watching_ = false;
    bool checkQueued_ = false;
};

// Cuts UTF-8 text to at most `maxBytes`, never inside a character.
std::string CutUtf8(std::string text, std::size_t maxBytes);

}  // namespace quorvelle::x11
