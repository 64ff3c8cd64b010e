// The instance's side of the commands: only peers of our own user are heard.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>

#include "form/CommandLine.h"
#include "form/StartUp.h"

class QSocketNotifier;
class QTimer;

namespace quorvelle::qt {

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
