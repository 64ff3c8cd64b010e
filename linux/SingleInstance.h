// One instance per user and X display: an abstract Unix socket named for the
// user id and the display, held for as long as the process lives (the system
// drops it with the process, so nothing stale keeps a new start out, and no
// environment variable decides where it lives). It also carries the
// commands of `quorvelle --toggle` and the like; only peers of our own user
// are heard.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <QObject>
#include <functional>
#include <string>

#include "form/CommandLine.h"
#include "form/StartUp.h"

namespace quorvelle::qt {

// The display as its X server names it, read from the connection: ":1" for
// the local server of display 1 however DISPLAY spelled it (":1", ":1.0",
// "unix:1"), "address:N" for a server reached over TCP.
std::string DisplayOf(xcb_connection_t* connection);

// The socket's name in the abstract namespace, without its leading NUL.
std::string InstanceName(uid_t user, const std::string& display);

using Delivery = quorvelle::Delivery;
Delivery SendToInstance(const std::string& name, ControlCommand command);

class SingleInstance {
public:
    enum class Guard {
        Acquired,   // this process is the instance
        Running,    // an instance of this user runs on this display
        Unguarded,  // no guard could be had (no socket, or the name is another user's): run all the same
    };

    explicit SingleInstance(std::string name) : name_(std::move(name)) {}
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Guard Acquire();
    // The listening socket once acquired, else -1.
    int Listener() const { return listener_; }

private:
    std::string name_;
    int listener_ = -1;
};

// Takes the commands that arrive at the instance's socket and hands each,
// once its sender has had the answer, to `onCommand` on the event loop.
class CommandListener final : public QObject {
public:
    // While `accepting` says no (the exit has begun), a command is closed
    // unanswered, which its sender takes as no instance running.
    CommandListener(int listener, std::function<void(ControlCommand)> onCommand,
                    std::function<bool()> accepting = nullptr);

private:
    void Accept();

    int listener_;
    std::function<void(ControlCommand)> onCommand_;
    std::function<bool()> accepting_;
};

}  // namespace quorvelle::qt
