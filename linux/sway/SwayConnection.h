// One connection to sway's IPC socket ($SWAYSOCK): requests answered in turn,
// or a stream of the events it subscribed to. Only a socket of the user's own
// sway is spoken to: the peer must run as this user.
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "linux/Fd.h"
#include "linux/sway/SwayIpc.h"

namespace quorvelle::sway {

class SwayConnection {
public:
    // $SWAYSOCK's socket; nullptr when it is unset, does not answer or is
    // another user's.
    static std::unique_ptr<SwayConnection> Open();
    static std::unique_ptr<SwayConnection> Open(const std::string& path);
    ~SwayConnection() = default;
    SwayConnection(const SwayConnection&) = delete;
    SwayConnection& operator=(const SwayConnection&) = delete;

    int Fd() const { return fd_.Get(); }
    bool Broken() const { return broken_; }

    // Sends a request and waits (a second at most) for its reply; nullopt
    // when none came, and the connection is broken from then on.
    std::optional<QByteArray> Request(MessageType type, const QByteArray& payload = {});
    // Reads what has arrived without waiting; false once sway closed the
    // connection or broke the stream.
    bool ReadAvailable();
    // The next whole message read; a broken stream breaks the connection.
    std::optional<Frame> Next() {
        auto frame = reader_.Next();
        if (reader_.Broken()) broken_ = true;
        return frame;
    }

private:
    explicit SwayConnection(quorvelle::Fd fd) : fd_(std::move(fd)) {}
    bool WriteAll(const QByteArray& bytes);

    quorvelle::Fd fd_;
    bool broken_ = false;
    FrameReader reader_;
};

}  // namespace quorvelle::sway
