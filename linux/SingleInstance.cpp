#include "linux/SingleInstance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "linux/Fd.h"
#include "linux/UserFolders.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::qt {

namespace {

// A command is one short line; the answer to one taken is "ok".
constexpr std::size_t kMaxLine = 32;
// How long a command waits in all, to be let in and for its answer: an
// instance that takes longer is stuck, and the caller hears so.
constexpr auto kClientTimeout = std::chrono::seconds(2);
// How long a start waits for the holder of the lock to listen.
constexpr auto kStartingHolderWait = std::chrono::seconds(2);
constexpr int kListenBacklog = 16;
// Accepts per turn of the event loop, whoever connects: the window and the
// lock are served between turns.
constexpr int kAcceptsPerTurn = 16;
// X servers listen on /tmp/.X11-unix/X<n>, the abstract twin included, and
// on TCP port 6000 + n.
constexpr int kX11TcpPortBase = 6000;

// False when the path does not fit a socket address.
bool PathAddress(const std::string& path, sockaddr_un& addr, socklen_t& length) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

int NewSocket(int flags = 0) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

struct Connected {
    enum class Result { Connected, Absent, Busy } Status = Result::Absent;
    int Fd = -1;
};

// A non-blocking connection to the socket at `path`. Busy: someone listens
// but let us not in before `deadline` (its queue stayed full).
Connected Connect(const std::string& path, Clock::time_point deadline) {
    sockaddr_un addr;
    socklen_t length = 0;
    if (!PathAddress(path, addr, length)) return {};
    Fd fd(NewSocket(SOCK_NONBLOCK));
    if (fd.Get() < 0) return {};
    for (;;) {
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
            return {Connected::Result::Connected, fd.Release()};
        }
        if (errno == EINTR) continue;
        // A Unix socket's full queue says EAGAIN at once: we try again until the deadline.
        if (errno != EAGAIN) return {};
        if (MillisecondsLeft(deadline) == 0) return {Connected::Result::Busy, -1};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Waits for `events` on `fd` until the deadline; false when they did not come.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

std::string DisplayFromVariable() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        const char* variable = std::getenv("DISPLAY");
        return variable ? variable : "";
    }
    const auto ownedHost = x11::TakeReply(host);
    std::string name = host ? host : "";
    if (name == "unix") name.clear();  // "unix:1" is the local ":1"
    return name + ":" + std::to_string(display);
}

}  // namespace

std::string DisplayOf(xcb_connection_t* connection) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    const int fd = xcb_get_file_descriptor(connection);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        if (addr.ss_family == AF_UNIX && length > offsetof(sockaddr_un, sun_path)) {
            const auto* un = reinterpret_cast<const sockaddr_un*>(&addr);
            std::string path(un->sun_path, length - offsetof(sockaddr_un, sun_path));
            path.erase(path.find_last_not_of('\0') + 1);
            const auto x = path.rfind("/X");
            if (x != std::string::npos && x + 2 < path.size() &&
                path.find_first_not_of("0123456789", x + 2) == std::string::npos) {
                return ":" + path.substr(x + 2);
            }
        } else if (addr.ss_family == AF_INET || addr.ss_family == AF_INET6) {
            char text[INET6_ADDRSTRLEN] = {};
            int port = 0;
            if (addr.ss_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
                ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                port = ntohs(in->sin_port);
            } else {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
                ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
                port = ntohs(in6->sin6_port);
            }
            return std::string(text) + ":" + std::to_string(port - kX11TcpPortBase);
        }
    }
    // A server on a socket of another shape: as the variable names it.
    return DisplayFromVariable();
}

std::string InstanceName(uid_t user, const std::string& display) {
    std::string name = "quorvelle-" + std::to_string(user) + "-" + display;
    // A display named by a path (as DISPLAY spells some) stays one file name.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string InstancePath(uid_t user, const std::string& display) {
    const std::string folder = InstanceFolder(user);
    if (folder.empty()) {
        std::fprintf(stderr,
                     "quorvelle: neither /tmp/quorvelle-%u nor %s is a folder of this user's alone; running "
                     "without the one-instance guard and the commands.\n",
                     static_cast<unsigned>(user), StateFolder().c_str());
        return "";
    }
    return folder + "/" + InstanceName(user, display);
}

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

SingleInstance::~SingleInstance() {
    // Ours to remove while we hold the lock: the next instance finds no
    // socket of a dead one. The socket closes, then the lock.
    if (listener_.Valid()) ::unlink(path_.c_str());
}

SingleInstance::Guard SingleInstance::Acquire() {
    if (path_.empty()) return Guard::Unguarded;
    // The lock is held for as long as the process lives; an instance killed
    // leaves its socket file behind but not its lock.
    Fd lock(::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.Get() < 0) return Guard::Unguarded;
    int locked = 0;
    while ((locked = ::flock(lock.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        if (errno != EWOULDBLOCK) return Guard::Unguarded;
        // Held by our own instance, which may not listen yet while it starts.
        const auto deadline = Clock::now() + kStartingHolderWait;
        while (Clock::now() < deadline) {
            const Connected holder = Connect(path_, deadline);
            Fd fd(holder.Fd);
            if (holder.Status != Connected::Result::Absent) return Guard::Running;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Guard::Running;
    }
    lock_ = std::move(lock);
    sockaddr_un addr;
    socklen_t length = 0;
    if (!PathAddress(path_, addr, length)) return Guard::Unguarded;
    // Non-blocking: the event loop accepts only what is waiting.
    Fd fd(NewSocket(SOCK_NONBLOCK));
    if (fd.Get() < 0) return Guard::Unguarded;
    ::unlink(path_.c_str());  // a dead instance's socket, if any: the lock says none runs
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0 ||
        ::listen(fd.Get(), kListenBacklog) != 0) {
        return Guard::Unguarded;
    }
    listener_ = std::move(fd);
    return Guard::Acquired;
}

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
