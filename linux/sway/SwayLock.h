// The cursor lock's system side on sway: the windows, their rectangles and
// what is in front come from sway's tree, the hold is sway's own mapping of
// pointers and touchpads to a region of the layout (which holds every
// client's pointer, native or under Xwayland, with no grab), and sway's
// window, workspace and output events are the lock's events. Two
// connections of its own: one asks and waits for the answer, the other
// hears the events in the Qt event loop. A watcher process releases the
// mapping if the program ends without doing so.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "linux/sway/SwayConnection.h"
#include "linux/sway/SwayIpc.h"
#include "linux/sway/SwayReleaseWatch.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "lock/LockEventBurst.h"

namespace quorvelle::sway {

class SwayLock final : public LockOs, public ProgramOs {
public:
    // Connected to $SWAYSOCK and hearing its events; nullptr when there is
    // no sway of this user's to speak to.
    static std::unique_ptr<SwayLock> Open();
    ~SwayLock() override;
    SwayLock(const SwayLock&) = delete;
    SwayLock& operator=(const SwayLock&) = delete;

    // Where the lock's events go; called on the event loop once for the
    // events that came together.
    void SetOnEvent(std::function<void(LockEvent, WindowId)> handler) { onEvent_ = std::move(handler); }

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    std::optional<Rect> ClientRect(WindowId window) override;
    std::optional<Rect> MonitorRect(WindowId window) override;
    std::vector<Rect> MonitorRects() override;
    std::string ProgramOf(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    bool IsLockable(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    Rect Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

private:
    SwayLock(std::unique_ptr<SwayConnection> requests, std::unique_ptr<SwayConnection> events);
    // The tree as it is now, read once for everything asked in one wake-up
    // of the event loop; an event read since makes it stale.
    const SwayTree& Tree();
    const SwayWindow* Find(WindowId window) { return Tree().Find(window); }
    SwayConnection& Requests();
    bool Run(const std::string& command);
    void ReadEvents();
    void AfterReload();
    // Sway tells no resize: the watched window's rectangles are looked at
    // ten times a second, and a change is a move.
    void LookAtWatched();
    void RunQueued();

    QObject context_;  // owns the deferred calls: none runs once the lock is gone
    std::unique_ptr<SwayConnection> requests_;
    std::unique_ptr<SwayConnection> events_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(LockEvent, WindowId)> onEvent_;
    std::optional<SwayTree> tree_;
    bool treeFresh_ = false;
    std::chrono::steady_clock::time_point treeRead_;
    LockEventBurst burst_;
    WindowId watched_ = 0;
    std::optional<SwayWindow> watchedSeen_;
    QTimer look_;
    std::optional<Rect> held_;  // the region we mapped the pointer to
    bool mapped_ = false;       // a mapping of ours may be in force, not yet released
    ReleaseWatch watch_;
};

}  // namespace quorvelle::sway
