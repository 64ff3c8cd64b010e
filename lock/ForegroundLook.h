// Which look at the window in front backs up the system's foreground events:
// none where the events work, a slow one while a listed program could come
// in front unreported, a fast one while a lock waits on events that never
// come (Wine 8 raises no foreground event at all). The system side feeds
// this what its events and looks saw and runs the look it is told.
#pragma once

#include "core/Geometry.h"

namespace quorvelle {

enum class ForegroundLook { None, Slow, Fast };

// The looks' periods: a listed program is locked at most the slow one late
// where no event comes; the fast one is a frame at 60 Hz, so that the locked
// window's return is clipped about as soon as it is drawn. The fast one runs
// while the locked window is in front too: Wine drops the clip itself when
// another window comes in front, and a short absence that no look saw would
// wait for the lock's tick to heal it.
constexpr unsigned kSlowForegroundLookMs = 250;
constexpr unsigned kFastForegroundLookMs = 16;

class ForegroundWatch {
public:
    // What is known of the system's foreground events.
    enum class Events {
        Unknown,  // nothing has changed yet
        Work,     // one came: they are raised
        Silent,   // a look found a change that none reported within a look
    };

    // The window in front when the watch starts.
    void Start(WindowId foreground) { last_ = foreground; }
    // A foreground event reported `window`.
    void Reported(WindowId window);
    // A look found `foreground` in front: true when that is a change to report.
    bool Looked(WindowId foreground);
    // A look that reports its changes itself last saw `foreground` in front.
    void Followed(WindowId foreground) { last_ = foreground; }
    // In front as last reported or seen: where such a look starts from.
    WindowId InFront() const { return last_; }

    // A lock is in force (or no longer).
    void SetLocked(bool locked) { locked_ = locked; }
    // The auto-lock list has a name (or no longer).
    void SetProgramsListed(bool listed) { listed_ = listed; }

    ForegroundLook Look() const;
    Events EventsKnown() const { return events_; }

private:
    Events events_ = Events::Unknown;
    bool locked_ = false;
    bool listed_ = false;
    WindowId last_ = 0;  // in front, as last reported by either
    // The last look found a change before any event reported it.
    bool unconfirmed_ = false;
};

}  // namespace quorvelle
