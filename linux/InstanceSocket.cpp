#include "linux/InstanceSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "linux/Fd.h"

namespace quorvelle::qt {

bool PathAddress(const std::string& path, sockaddr_un& addr, socklen_t& length) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

int NewSocket(int flags) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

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

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

}  // namespace quorvelle::qt
