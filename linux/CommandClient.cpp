#include "linux/CommandClient.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>

#include "linux/Fd.h"
#include "linux/InstanceSocket.h"

namespace quorvelle::qt {

namespace {

// How long a command waits in all, to be let in and for its answer: an
// instance that takes longer is stuck, and the caller hears so.
constexpr auto kClientTimeout = std::chrono::seconds(2);

}  // namespace

Delivery SendToInstance(const std::string& path, ControlCommand command, CommandOutcome& outcome) {
    // One deadline for being let in and for the answer both.
    const auto deadline = Clock::now() + kClientTimeout;
    const Connected connected = Connect(path, deadline);
    if (connected.Status == Connected::Result::Busy) return Delivery::NoAnswer;
    Fd fd(connected.Fd);
    // Someone else's socket under our name is no instance of ours: it hears nothing.
    if (fd.Get() < 0 || !PeerIsUs(fd.Get())) return Delivery::NotRunning;
    const std::string line = std::string(CommandName(command)) + "\n";
    // The line fits any socket buffer; a send that cannot go now finds the queue stuck.
    if (!WaitFor(fd.Get(), POLLOUT, deadline)) return Delivery::NoAnswer;
    if (::send(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        return Delivery::NotRunning;
    }
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        if (!WaitFor(fd.Get(), POLLIN, deadline)) return Delivery::NoAnswer;
        char buffer[kMaxLine];
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Delivery::NotRunning;  // closed unanswered: the instance is ending
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > kMaxLine) return Delivery::NoAnswer;
    }
    const std::optional<CommandOutcome> said = OutcomeNamed(std::string_view(answer).substr(0, answer.find('\n')));
    if (!said || answer.size() != answer.find('\n') + 1) return Delivery::NoAnswer;
    outcome = *said;
    return Delivery::Delivered;
}

}  // namespace quorvelle::qt
