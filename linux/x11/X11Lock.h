// The cursor lock's system side on X11: what it asks of windows goes to the
// window watch, the clip to the pointer clip. Both speak on a connection of
// the lock's own, read on the main thread as soon as an event comes: Qt's
// connection hands every event and reply over from a reader thread, which
// made a change of the active window wait on a thread switch and a pass of
// Qt's event loop before the barriers moved. The watch's events are run
// together, once the X events at hand have been read.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "linux/x11/X11Connection.h"
#include "linux/x11/X11PointerClip.h"
#include "linux/x11/X11WindowWatch.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "lock/LockEventBurst.h"

namespace quorvelle::x11 {

class X11Lock final : public LockOs, public ProgramOs {
public:
    // `qt`: Qt's connection, whose windows are ours; `own`: the lock's own,
    // to the same display (never null: the start ends when the display
    // cannot be reached twice).
    X11Lock(X11Connection& qt, std::unique_ptr<X11Connection> own);
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

    // Where the lock's events go; called on the event loop, after the X events
    // at hand, once for a burst of them.
    void SetOnEvent(std::function<void(LockEvent, WindowId)> handler) { onEvent_ = std::move(handler); }

    // The connection the lock speaks on, its own.
    X11Connection& Connection() { return *own_; }

    // Under Xwayland with no backend that holds the real pointer, the lock
    // still sees the X windows but takes no lock on them.
    void SetHoldsCursor(bool holds) { holdsCursor_ = holds; }
    bool HoldsCursor() override { return holdsCursor_; }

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
    std::vector<Rect> MonitorRects() override { return watch_.MonitorRects(); }
    void StartWatching(WindowId window) override { watch_.StartWatching(window); }
    void StopWatching() override { watch_.StopWatching(); }

private:
    void Queue(LockEvent event);
    void RunQueued();
    // Handles the events of our own connection; `fromSocket` reads what has
    // arrived, else only what an earlier reply's wait has queued already.
    void ReadEvents(bool fromSocket);
    void OnXEvent(const xcb_generic_event_t* event);

    // Owns the deferred calls: none runs once the lock is gone.
    QObject context_;
    std::function<void(LockEvent, WindowId)> onEvent_;
    LockEventBurst burst_;
    bool reading_ = false;  // inside ReadEvents: the queued events run at its end
    bool holdsCursor_ = true;
    std::unique_ptr<X11Connection> own_;
    X11Connection& x_;  // *own_
    X11WindowWatch watch_;
    X11PointerClip clip_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvelle::x11
