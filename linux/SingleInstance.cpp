#include "linux/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "linux/InstanceSocket.h"

namespace quorvelle::qt {

namespace {

// How long a start waits for the holder of the lock to listen.
constexpr auto kStartingHolderWait = std::chrono::seconds(2);
constexpr int kListenBacklog = 16;

}  // namespace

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

}  // namespace quorvelle::qt
