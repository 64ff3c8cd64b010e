// What the instance's socket, its commands and their sender share: the
// address of a path, a socket of ours, the peer check, a connection and a
// wait with a deadline, and the longest line either side says.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace quorvelle::qt {

// A command is one short line; the answer to one taken is "ok".
constexpr std::size_t kMaxLine = 32;

using Clock = std::chrono::steady_clock;

// False when the path does not fit a socket address.
bool PathAddress(const std::string& path, sockaddr_un& addr, socklen_t& length);
int NewSocket(int flags = 0);
bool PeerIsUs(int fd);
int MillisecondsLeft(Clock::time_point deadline);

struct Connected {
    enum class Result { Connected, Absent, Busy } Status = Result::Absent;
    int Fd = -1;
};

// A non-blocking connection to the socket at `path`. Busy: someone listens
// but let us not in before `deadline` (its queue stayed full).
Connected Connect(const std::string& path, Clock::time_point deadline);

// Waits for `events` on `fd` until the deadline; false when they did not come.
bool WaitFor(int fd, short events, Clock::time_point deadline);

}  // namespace quorvelle::qt
