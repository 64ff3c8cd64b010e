// What the lock knows of windows on X11: the active window (EWMH, or the
// input focus without a window manager), the locked window's outer and client
// rectangles, its monitor (RandR 1.5), its state and end, followed through its
// events and its frame's, the program behind a window. What the events say is
// kept, so that a tick costs at most one round trip.
// The class's code lies in four files by concern: X11WindowWatch.cpp (the
// watched window, its frame and events), X11ActiveWindow.cpp,
// X11WindowGeometry.cpp and X11WindowFacts.cpp.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "linux/x11/X11Connection.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"

namespace quorvelle::x11 {

class X11WindowWatch {
public:
    // Asks and watches on `x`; `qt` is the connection our own windows are
    // made on. `queue` is told of each event the lock must hear of; it runs
    // them later, together.
    X11WindowWatch(X11Connection& x, const X11Connection& qt, std::function<void(LockEvent)> queue);
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    WindowId ForegroundWindow();
    std::string WindowTitle(WindowId window);
    std::optional<Rect> WindowRect(WindowId window);
    std::optional<Rect> ClientRect(WindowId window);
    std::optional<Rect> MonitorRect(WindowId window);
    std::string ProgramOf(WindowId window);
    bool IsMinimized(WindowId window);
    bool WindowExists(WindowId window);
    // Not the root, a desktop or a dock (EWMH window types), nor one of ours.
    bool IsLockable(WindowId window);
    Rect DesktopRect();
    // The RandR 1.5 monitors; none without them.
    std::vector<Rect> MonitorRects() { return Monitors(); }
    void StartWatching(WindowId window);
    void StopWatching();

    // The watched window (0 for none), once what its last events left open
    // (a new frame, whether it is still managed) has been read.
    WindowId Settle();
    bool WatchedGone() const { return watchedGone_; }

    void OnPropertyChanged(xcb_window_t window, xcb_atom_t atom);
    void OnConfigured(const xcb_configure_notify_event_t& event);
    // The locked window or its frame, whose crossings tell that the pointer moved out.
    bool IsWatchedOrFrame(xcb_window_t window) const {
        return window != XCB_NONE && (window == watched_.Window || window == frame_.Window);
    }
    void OnScreenResized();
    void OnMonitorsChanged();
    void OnDestroyed(xcb_window_t window);
    // byClient: a synthetic UnmapNotify, the client's own withdraw.
    void OnUnmapped(xcb_window_t window, bool byClient);
    void OnMapped(xcb_window_t window);
    void OnReparented(xcb_window_t window);

private:
    // A window we added events to, and the mask our connection had on it.
    struct Selection {
        xcb_window_t Window = XCB_NONE;
        std::uint32_t Before = 0;
    };
    // The outer rectangle (frame added) and the client's own.
    struct Rects {
        Rect Outer, Client;
    };
    // A window's place and size as its last ConfigureNotify gave them.
    struct Geometry {
        std::int32_t X, Y, Width, Height, Border;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    void Queue(LockEvent event) { queue_(event); }
    void ReadWindowManager();
    std::optional<Selection> Select(xcb_window_t window, std::uint32_t events);
    void Deselect(Selection& selection);
    void FollowFrame();
    // The window's ancestor that is a child of the root; the window itself
    // when it is one; XCB_NONE when the tree cannot be read (it is gone).
    xcb_window_t TopLevelOf(xcb_window_t window);
    std::optional<Rects> ReadRects(xcb_window_t window);
    // The watched window's kept, another's read now.
    std::optional<Rects> RectsOf(WindowId window);
    const std::vector<Rect>& Monitors();
    bool ReadMinimized(xcb_window_t window);
    std::optional<std::uint32_t> ReadWmState(xcb_window_t window);
    bool StillManaged();

    X11Connection& x_;
    const X11Connection& qt_;
    std::function<void(LockEvent)> queue_;

    // The window manager, while one is there and keeps _NET_ACTIVE_WINDOW.
    Selection wmCheck_;
    bool netActiveWindow_ = false;
    bool netClientList_ = false;  // it keeps _NET_CLIENT_LIST
    bool activeDirty_ = true;     // re-read on the next request, only after a change
    WindowId active_ = 0;

    // The locked window: the client, the frame around it, what is known of it.
    Selection watched_;
    Selection frame_;  // none while the client is a top-level window itself
    bool frameDirty_ = false;
    bool goneCheck_ = false;  // unmapped or WM_STATE changed: see whether it is still managed
    bool watchedGone_ = false;
    bool rectDirty_ = true;
    std::optional<Rects> rect_;
    // What the last ConfigureNotify of the client and of the frame said: one
    // that says the same again changed only the stacking.
    std::optional<Geometry> clientGeometry_, clientNoticeGeometry_, frameGeometry_;
    bool minimizedDirty_ = true;
    bool minimized_ = false;

    // RandR 1.5 monitors, read again after the root was configured.
    bool randrMonitors_ = false;
    bool monitorsDirty_ = true;
    std::vector<Rect> monitors_;
};

// Cuts UTF-8 text to at most `maxBytes`, never inside a character.
std::string CutUtf8(std::string text, std::size_t maxBytes);

}  // namespace quorvelle::x11
