// One instance per user and X display: a lock and a Unix socket named for
// the user id and the display (see InstancePath.h), so no other user can take
// the name first or flood it. The lock is the guard: the system drops it with
// the process, so nothing stale keeps a new start out. The socket carries the
// commands of `quorvelle --toggle` and the like (CommandListener.h).
#pragma once

#include <string>
#include <utility>

#include "linux/Fd.h"

namespace quorvelle::qt {

class SingleInstance {
public:
    enum class Guard {
        Acquired,   // this process is the instance
        Running,    // an instance of this user runs on this display
        Unguarded,  // no guard could be had (no private folder, no socket): run all the same
    };

    explicit SingleInstance(std::string path) : path_(std::move(path)) {}
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Guard Acquire();
    // The listening socket once acquired, else -1.
    int Listener() const { return listener_.Get(); }

private:
    std::string path_;
    Fd lock_;  // declared first: closed after the socket
    Fd listener_;
};

}  // namespace quorvelle::qt
