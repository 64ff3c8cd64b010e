// One instance per user and X display: a lock and a Unix socket named for
// the user id and the display, in a folder only the user can reach
// (/run/user/<uid>, else /tmp/quorvelle-<uid>), so no other user can take
// the name first or flood it. The lock is the guard: the system drops it with
// the process, so nothing stale keeps a new start out. The socket carries the
// commands of `quorvelle --toggle` and the like; only peers of our own user
// are heard.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "form/CommandLine.h"
#include "form/StartUp.h"
#include "linux/Fd.h"

class QSocketNotifier;
class QTimer;

namespace quorvelle::qt {

// The display as its X server names it, read from the connection: ":1" for
// the local server of display 1 however DISPLAY spelled it (":1", ":1.0",
// "unix:1"), "address:N" for a server reached over TCP.
std::string DisplayOf(xcb_connection_t* connection);

// The socket's file name, inside the instance folder.
std::string InstanceName(uid_t user, const std::string& display);
// The socket's path: the name inside InstanceFolder(); empty when there is
// no private folder to put it in.
std::string InstancePath(uid_t user, const std::string& display);

using Delivery = quorvelle::Delivery;
// `outcome`: what the instance made of a delivered command.
Delivery SendToInstance(const std::string& path, ControlCommand command, CommandOutcome& outcome);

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

// Takes the commands that arrive at the instance's socket and hands each to
// `onCommand` on the event loop, which answers its sender with the outcome. A
// few connections at a time, each given a short while for its line: a peer
// that connects and says nothing holds no slot for long, and many of them
// cannot keep the event loop busy.
class CommandListener final : public QObject {
public:
    static constexpr int kMaxConnections = 8;
    static constexpr int kLineTimeoutMs = 1000;

    // While `accepting` says no (the exit has begun), a command is closed
    // unanswered, which its sender takes as no instance running.
    CommandListener(int listener, std::function<void(ControlCommand, const CommandAnswer&)> onCommand,
                    std::function<bool()> accepting = nullptr);
    ~CommandListener() override;

private:
    struct Connection;

    void Accept();
    void Read(int peer);
    void Drop(int peer);

    int listener_;
    QSocketNotifier* acceptNotifier_;
    std::function<void(ControlCommand, const CommandAnswer&)> onCommand_;
    std::function<bool()> accepting_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace quorvelle::qt
