// The cursor lock's system side on X11: the active window (EWMH, or the input
// focus without a window manager), the locked window's outer and client
// rectangles, its monitor (RandR 1.5), state and end, followed through its
// events, the program behind a window, and the clip as XFixes pointer
// barriers plus a watch on the devices barriers cannot hold. What the events
// say is kept, so that a tick costs at most one round trip.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "linux/x11/X11Connection.h"

namespace quorvelle::x11 {

class X11Lock final : public LockOs, public ProgramOs {
public:
    explicit X11Lock(X11Connection& x);
    ~X11Lock() override;
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

    // Where the lock's events go; called on the event loop, after the X events
    // at hand, once for a burst of them.
    void SetOnEvent(std::function<void(LockEvent, WindowId)> handler) { onEvent_ = std::move(handler); }

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    std::optional<Rect> ClientRect(WindowId window) override;
    std::optional<Rect> MonitorRect(WindowId window) override;
    std::string ProgramOf(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    Rect Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

    // From the event filter, which lets Qt see every one of these too.
    void OnPropertyChanged(xcb_window_t window, xcb_atom_t atom);
    void OnConfigured(xcb_window_t window);
    void OnScreenResized();
    // The root window configured at the same size: RandR monitors set or removed.
    void OnMonitorsChanged();
    void OnDestroyed(xcb_window_t window);
    void OnUnmapped(xcb_window_t window);
    void OnMapped(xcb_window_t window);
    void OnReparented(xcb_window_t window);
    void OnInputDevicesChanged();
    void OnAbsoluteMotion();  // XInput 2 raw motion of a watched device
    std::uint8_t XInputOpcode() const { return xiOpcode_; }

private:
    // Owns the deferred calls: none runs once the lock is gone.
    QObject context_;
    // A barrier's line and the direction it lets through (the way back in).
    struct Barrier {
        std::int32_t X1, Y1, X2, Y2;
        std::uint32_t Allowed;
        friend bool operator==(const Barrier&, const Barrier&) = default;
    };
    // A window we added events to, and the mask our connection had on it.
    struct Selection {
        xcb_window_t Window = XCB_NONE;
        std::uint32_t Before = 0;
    };

    void Queue(LockEvent event);
    void RunQueued();
    void ReadWindowManager();
    std::optional<Selection> Select(xcb_window_t window, std::uint32_t events);
    void Deselect(Selection& selection);
    void FollowFrame();
    // The outer rectangle (frame extents added) and the client's own.
    struct Rects {
        Rect Outer, Client;
    };
    std::optional<Rects> ReadRects(xcb_window_t window);
    const std::vector<Rect>& Monitors();
    bool ReadMinimized(xcb_window_t window);
    std::optional<std::uint32_t> ReadWmState(xcb_window_t window);
    bool StillManaged();
    void ReplaceBarriers(const std::vector<Barrier>& wanted);
    void BringPointerInside();
    void WatchAbsoluteDevices(bool on);
    std::vector<std::uint16_t> AbsoluteDevices();

    X11Connection& x_;
    // The pointer is asked for on every tick. On a connection of our own the
    // answer comes straight back; on Qt's it is handed over by Qt's reader
    // thread, which costs several times as much. Qt's connection when none
    // can be had.
    xcb_connection_t* pointerConn_ = nullptr;
    xcb_connection_t* Pointer() const { return pointerConn_ ? pointerConn_ : x_.Conn(); }
    std::function<void(LockEvent, WindowId)> onEvent_;
    unsigned pendingEvents_ = 0;  // LockEvent bits, run together

    // The window manager, while one is there and keeps _NET_ACTIVE_WINDOW.
    Selection wmCheck_;
    bool netActiveWindow_ = false;
    bool activeDirty_ = true;  // re-read on the next request, only after a change
    WindowId active_ = 0;

    // The locked window: the client, the frame around it, what is known of it.
    Selection watched_;
    Selection frame_;  // none while the client is a top-level window itself
    bool frameDirty_ = false;
    bool goneCheck_ = false;  // unmapped or WM_STATE changed: see whether it is still managed
    bool watchedGone_ = false;
    bool rectDirty_ = true;
    std::optional<Rects> rect_;
    bool minimizedDirty_ = true;
    bool minimized_ = false;

    // RandR 1.5 monitors, read again after the root was configured.
    bool randrMonitors_ = false;
    bool monitorsDirty_ = true;
    std::vector<Rect> monitors_;

    // The clip in force.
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
};

// Cuts UTF-8 text to at most `maxBytes`, never inside a character.
std::string CutUtf8(std::string text, std::size_t maxBytes);

}  // namespace quorvelle::x11
