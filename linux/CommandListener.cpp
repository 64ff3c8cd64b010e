#include "linux/CommandListener.h"

#include <sys/socket.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "linux/Fd.h"
#include "linux/InstanceSocket.h"

namespace quorvelle::qt {

namespace {

// Accepts per turn of the event loop, whoever connects: the window and the
// lock are served between turns.
constexpr int kAcceptsPerTurn = 16;

}  // namespace

struct CommandListener::Connection {
    Connection(Fd peer, QSocketNotifier* notifier, QTimer* timer)
        : Peer(std::move(peer)), Notifier(notifier), Timer(timer) {}
    // The socket closes after this body, once its notifier is off.
    ~Connection() {
        Timer->stop();
        Timer->deleteLater();
        // Its own signal may be running: Qt deletes it once that returns.
        Notifier->setEnabled(false);
        Notifier->deleteLater();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Fd Peer;
    QSocketNotifier* Notifier;
    QTimer* Timer;
    std::string Line;
};

CommandListener::CommandListener(int listener, std::function<void(ControlCommand, const CommandAnswer&)> onCommand,
                                 std::function<bool()> accepting)
    : listener_(listener),
      acceptNotifier_(new QSocketNotifier(listener_, QSocketNotifier::Read, this)),
      onCommand_(std::move(onCommand)),
      accepting_(std::move(accepting)) {
    connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

CommandListener::~CommandListener() = default;

void CommandListener::Accept() {
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        if (connections_.size() >= static_cast<std::size_t>(kMaxConnections)) {
            // Full: the rest wait in the queue until a slot is free.
            acceptNotifier_->setEnabled(false);
            return;
        }
        Fd accepted(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!accepted.Valid()) {
            if (errno == EINTR) continue;
            return;  // none waiting (or none to be had now): the notifier comes back
        }
        if (!PeerIsUs(accepted.Get())) continue;  // another user's: closed unheard
        const int peer = accepted.Get();
        auto* notifier = new QSocketNotifier(peer, QSocketNotifier::Read, this);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connections_[peer] = std::make_unique<Connection>(std::move(accepted), notifier, timer);
        connect(notifier, &QSocketNotifier::activated, this, [this, peer] { Read(peer); });
        connect(timer, &QTimer::timeout, this, [this, peer] { Drop(peer); });
        timer->start(kLineTimeoutMs);
    }
    // More may be waiting: the notifier fires again on the next turn.
}

void CommandListener::Drop(int peer) {
    connections_.erase(peer);
    if (!acceptNotifier_->isEnabled()) acceptNotifier_->setEnabled(true);
}

void CommandListener::Read(int peer) {
    const auto found = connections_.find(peer);
    if (found == connections_.end()) return;
    std::string& line = found->second->Line;
    char buffer[kMaxLine];
    const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) line.append(buffer, static_cast<std::size_t>(n));
    const auto end = line.find('\n');
    if (n > 0 && end == std::string::npos && line.size() <= kMaxLine) return;  // more to come
    std::optional<ControlCommand> command;
    if (end != std::string::npos) command = CommandNamed(std::string_view(line).substr(0, end));
    if (command && accepting_ && !accepting_()) command.reset();
    if (!command) {
        Drop(peer);
        return;
    }
    // The line is read: neither more bytes nor the clock may act on this
    // connection while the command runs (a box it opens runs a loop).
    found->second->Notifier->setEnabled(false);
    found->second->Timer->stop();
    // The command answers before it shows anything, so its sender learns
    // what came of it and returns at once; one it refuses goes unanswered,
    // which the sender takes as no instance running.
    auto answered = std::make_shared<bool>(false);
    onCommand_(*command, [this, peer, answered](CommandOutcome outcome) {
        if (*answered) return;
        *answered = true;
        const std::string line = std::string(OutcomeName(outcome)) + "\n";
        [[maybe_unused]] const ssize_t sent = ::send(peer, line.data(), line.size(), MSG_NOSIGNAL);
        Drop(peer);
    });
    if (!*answered) {
        *answered = true;
        Drop(peer);
    }
}

}  // namespace quorvelle::qt
