/*
 * Carries sway's IPC messages over a Unix socket: bytes go out through WriteAll, come back through
 * ReadAvailable into reader_, and leave as whole frames. Request joins the two and waits for the
 * reply, while a connection that subscribed is served by ReadAvailable followed by Next. A failed
 * send, a reply that is late, a closed socket or bad framing sets broken_. Nothing clears that
 * flag, so the owner has to open a new connection.
 */
#include "linux/sway/SwayConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "linux/InstanceSocket.h"

namespace quorvelle::sway {

namespace {

// Bounds the wait for a reply and, apart from that, each wait for room to send.
constexpr int kReplyTimeoutMs = 1000;

}  // namespace

std::unique_ptr<SwayConnection> SwayConnection::Open() {
    const char* path = std::getenv("SWAYSOCK");
    // An empty variable counts as unset.
    if (path == nullptr || path[0] == '\0') return nullptr;
    return Open(path);
}

std::unique_ptr<SwayConnection> SwayConnection::Open(const std::string& path) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!qt::PathAddress(path, address, length)) return nullptr;
    quorvelle::Fd fd(qt::NewSocket());
    if (!fd.Valid()) return nullptr;
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return nullptr;
    // What the pointer is held to is the user's own compositor's business:
    // a socket someone else listens on is not it.
    if (!qt::PeerIsUs(fd.Get())) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SwayConnection>(new SwayConnection(std::move(fd)));
}

bool SwayConnection::WriteAll(const QByteArray& bytes) {
    const char* p = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        // Without MSG_NOSIGNAL, writing to a socket sway has closed would raise SIGPIPE and by
        // default end the program.
        const ssize_t n = send(fd_.Get(), p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{fd_.Get(), POLLOUT, 0};
            if (poll(&out, 1, kReplyTimeoutMs) <= 0) return false;
            continue;
        }
        if (n <= 0) return false;
        // send may take only part: of 100 bytes with 60 taken, the next round sends the last 40.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<QByteArray> SwayConnection::Request(MessageType type, const QByteArray& payload) {
    if (broken_) return std::nullopt;
    if (!WriteAll(EncodeMessage(type, payload))) {
        broken_ = true;
        return std::nullopt;
    }
    // Fixed once, so a reply that trickles in cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    // Frames already in reader_ are looked at before poll, which reports only what is still in the
    // socket.
    for (;;) {
        // A connection that asks never subscribed: its next message is the reply.
        while (auto frame = reader_.Next()) {
            if (frame->Type == static_cast<std::uint32_t>(type)) return frame->Payload;
        }
        if (reader_.Broken()) {
            broken_ = true;
            return std::nullopt;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd in{fd_.Get(), POLLIN, 0};
        if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0 || !ReadAvailable()) {
            broken_ = true;
            return std::nullopt;
        }
    }
}

bool SwayConnection::ReadAvailable() {
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd_.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            reader_.Append(buffer, static_cast<std::size_t>(n));
            // A short read means the socket was drained; a full buffer may have left more behind.
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing to read is no failure: the result is still true, perhaps with no new frame.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        broken_ = true;  // closed, or an error
        return false;
    }
    if (reader_.Broken()) broken_ = true;
    return !broken_;
}

}  // namespace quorvelle::sway
