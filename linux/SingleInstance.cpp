#include "linux/SingleInstance.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace quorvelle::qt {

namespace {

// A command is one short line; the answer to one taken is "ok".
constexpr std::size_t kMaxLine = 32;
constexpr const char* kAnswerTaken = "ok\n";
constexpr int kAnswerTimeoutMs = 5000;
constexpr int kListenBacklog = 16;
// X servers listen on /tmp/.X11-unix/X<n>, the abstract twin included, and
// on TCP port 6000 + n.
constexpr int kX11TcpPortBase = 6000;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.data(), length);  // sun_path[0] stays NUL: the abstract namespace
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int NewSocket(int flags = 0) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Connects to the name; -1 when nothing listens there.
int Connect(const std::string& name) {
    Fd fd(NewSocket());
    if (fd.Get() < 0) return -1;
    sockaddr_un addr;
    const socklen_t length = AbstractAddress(name, addr);
    while (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        if (errno != EINTR) return -1;
    }
    return fd.Release();
}

std::string DisplayFromVariable() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        const char* variable = std::getenv("DISPLAY");
        return variable ? variable : "";
    }
    std::string name = host ? host : "";
    std::free(host);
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
    return "quorvelle-" + std::to_string(user) + "-" + display;
}

Delivery SendToInstance(const std::string& name, ControlCommand command) {
    Fd fd(Connect(name));
    // Someone else's socket under our name is no instance of ours: it hears nothing.
    if (fd.Get() < 0 || !PeerIsUs(fd.Get())) return Delivery::NotRunning;
    const std::string line = std::string(CommandName(command)) + "\n";
    if (::send(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        return Delivery::NotRunning;
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    while (answer.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Delivery::NoAnswer;
        pollfd p{fd.Get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Delivery::NoAnswer;
        char buffer[kMaxLine];
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Delivery::NotRunning;  // closed unanswered: the instance is ending
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > kMaxLine) return Delivery::NoAnswer;
    }
    return answer == kAnswerTaken ? Delivery::Delivered : Delivery::NoAnswer;
}

SingleInstance::~SingleInstance() {
    if (listener_ >= 0) ::close(listener_);
}

SingleInstance::Guard SingleInstance::Acquire() {
    // Non-blocking: the event loop accepts only what is waiting.
    Fd fd(NewSocket(SOCK_NONBLOCK));
    if (fd.Get() < 0) return Guard::Unguarded;
    sockaddr_un addr;
    const socklen_t length = AbstractAddress(name_, addr);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
        if (::listen(fd.Get(), kListenBacklog) != 0) return Guard::Unguarded;
        listener_ = fd.Release();
        return Guard::Acquired;
    }
    if (errno != EADDRINUSE) return Guard::Unguarded;
    // Held. By our own instance, unless another user took our name first;
    // a holder that has bound but not yet listens is an instance starting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        Fd holder(Connect(name_));
        if (holder.Get() >= 0) return PeerIsUs(holder.Get()) ? Guard::Running : Guard::Unguarded;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Guard::Running;
}

CommandListener::CommandListener(int listener, std::function<void(ControlCommand)> onCommand,
                                 std::function<bool()> accepting)
    : listener_(listener), onCommand_(std::move(onCommand)), accepting_(std::move(accepting)) {
    auto* notifier = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { Accept(); });
}

void CommandListener::Accept() {
    for (;;) {
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR) continue;
            return;  // none waiting (or none to be had now): the notifier comes back
        }
        if (!PeerIsUs(peer)) {
            ::close(peer);  // another user's: refused unheard
            continue;
        }
        auto* notifier = new QSocketNotifier(peer, QSocketNotifier::Read, this);
        auto line = std::make_shared<std::string>();
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, line, peer] {
            char buffer[kMaxLine];
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n > 0) line->append(buffer, static_cast<std::size_t>(n));
            const auto end = line->find('\n');
            if (n > 0 && end == std::string::npos && line->size() <= kMaxLine) return;  // more to come
            std::optional<ControlCommand> command;
            if (end != std::string::npos) command = CommandNamed(std::string_view(*line).substr(0, end));
            if (command && accepting_ && !accepting_()) command.reset();
            if (command) {
                [[maybe_unused]] const ssize_t sent =
                    ::send(peer, kAnswerTaken, std::strlen(kAnswerTaken), MSG_NOSIGNAL);
            }
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(peer);
            // Answered first, then done: the sender returns at once, even
            // when the command opens a box.
            if (command) QTimer::singleShot(0, this, [this, c = *command] { onCommand_(c); });
        });
    }
}

}  // namespace quorvelle::qt
