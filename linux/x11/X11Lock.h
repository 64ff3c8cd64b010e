// The cursor lock's system side on X11: what it asks of windows goes to the
// window watch, the clip to the pointer clip. The watch's events are run
// together, once the X events at hand have been read.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <functional>
#include <optional>

#include "linux/x11/X11Connection.h"
#include "linux/x11/X11PointerClip.h"
#include "linux/x11/X11WindowWatch.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"

namespace quorvelle::x11 {

class X11Lock final : public LockOs, public ProgramOs {
public:
    explicit X11Lock(X11Connection& x);
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

    // Where the lock's events go; called on the event loop, after the X events
    // at hand, once for a burst of them.
    void SetOnEvent(std::function<void(LockEvent, WindowId)> handler) { onEvent_ = std::move(handler); }

    WindowId ForegroundWindow() override { return watch_.ForegroundWindow(); }
    std::string WindowTitle(WindowId window) override { return watch_.WindowTitle(window); }
    std::optional<Rect> WindowRect(WindowId window) override { return watch_.WindowRect(window); }
    std::optional<Rect> ClientRect(WindowId window) override { return watch_.ClientRect(window); }
    std::optional<Rect> MonitorRect(WindowId window) override { return watch_.MonitorRect(window); }
    std::string ProgramOf(WindowId window) override { return watch_.ProgramOf(window); }
    bool IsMinimized(WindowId window) override { return watch_.IsMinimized(window); }
    bool WindowExists(WindowId window) override { return watch_.WindowExists(window); }
    bool IsLockable(WindowId window) override { return watch_.IsLockable(window); }
    std::optional<Rect> CurrentClip() override { return clip_.Current(); }
    Rect Clip(const Rect& r) override { return clip_.Hold(r); }
    void Unclip() override { clip_.Release(); }
    Rect DesktopRect() override { return watch_.DesktopRect(); }
    void StartWatching(WindowId window) override { watch_.StartWatching(window); }
    void StopWatching() override { watch_.StopWatching(); }

    // From the event filter, which lets Qt see every one of these too.
    X11WindowWatch& Windows() { return watch_; }
    X11PointerClip& Pointer() { return clip_; }

private:
    void Queue(LockEvent event);
    void RunQueued();

    // Owns the deferred calls: none runs once the lock is gone.
    QObject context_;
    std::function<void(LockEvent, WindowId)> onEvent_;
    unsigned pendingEvents_ = 0;  // LockEvent bits, run together
    X11WindowWatch watch_;
    X11PointerClip clip_;
};

}  // namespace quorvelle::x11
