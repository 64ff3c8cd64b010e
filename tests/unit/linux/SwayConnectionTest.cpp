/*
 * Runs SwayConnection against a Unix socket served by a thread of the test, so no sway is needed.
 * Each test gives FakeSway a script that reads requests and writes replies, events, junk or
 * nothing, then checks what Request returns and whether the connection counts as broken. The
 * server takes one client and closes its end when the script returns. The last test covers the
 * cases where no connection can be opened.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "linux/sway/SwayConnection.h"

namespace quorvelle::sway {
namespace {

// A socket of the test's own that answers as its script says.
class FakeSway {
public:
    explicit FakeSway(std::function<void(int)> script) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/qv-sway-unit-XXXXXX";
        dir_ = mkdtemp(folder);
        path_ = dir_ + "/ipc.sock";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        // Started only after bind and listen, so a client can connect as soon as the constructor
        // returns; the backlog holds it until accept runs.
        thread_ = std::thread([this, script = std::move(script)] {
            const int peer = accept(listener_, nullptr, nullptr);
            if (peer < 0) return;
            script(peer);
            close(peer);
        });
    }
    ~FakeSway() {
        // Wakes an accept that no client has reached, which would otherwise keep the join below
        // waiting for ever.
        shutdown(listener_, SHUT_RDWR);
        // A script may still be reading until its client goes. The tests declare the connection
        // after the FakeSway, so it is destroyed first and the thread can end.
        thread_.join();
        close(listener_);
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string dir_, path_;
    int listener_ = -1;
    std::thread thread_;
};

// Reads one request: its type and payload.
Frame ReadRequest(int fd) {
    // The reader lives for one call, so bytes received beyond the first frame are dropped with it.
    // Scripts therefore count on one request at a time.
    FrameReader reader;
    char buffer[4096];
    for (;;) {
        if (auto frame = reader.Next()) return *frame;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of stream or an error gives an empty frame, which lets a script use this call to
        // wait for the client to leave.
        if (n <= 0) return {};
        reader.Append(buffer, static_cast<std::size_t>(n));
    }
}

void Send(int fd, std::uint32_t type, const QByteArray& payload) {
    QByteArray m = EncodeMessage(MessageType::RunCommand, payload);
    // EncodeMessage takes only a MessageType, so an event's number is written over the type field,
    // which follows 6 bytes of magic and 4 of length.
    std::memcpy(m.data() + 10, &type, 4);
    ASSERT_EQ(write(fd, m.constData(), static_cast<std::size_t>(m.size())), m.size());
}

TEST(SwayConnectionTest, ARequestGetsItsReplyEventsInBetweenLeftOut) {
    FakeSway sway([](int fd) {
        const Frame request = ReadRequest(fd);
        EXPECT_EQ(request.Type, static_cast<std::uint32_t>(MessageType::RunCommand));
        EXPECT_EQ(request.Payload, QByteArray("input * map_to_output *"));
        Send(fd, kEventBit | 3, R"({"change":"focus"})");
        // The reply in two pieces.
        const QByteArray reply = EncodeMessage(MessageType::RunCommand, R"([{"success":true}])");
        // Five bytes end inside the 6-byte magic, so the client has to keep a partial header until
        // the rest arrives.
        ASSERT_EQ(write(fd, reply.constData(), 5), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(write(fd, reply.constData() + 5, static_cast<std::size_t>(reply.size() - 5)), reply.size() - 5);
        ReadRequest(fd);  // until the client goes
    });
    auto connection = SwayConnection::Open(sway.Path());
    ASSERT_NE(connection, nullptr);
    const auto reply = connection->Request(MessageType::RunCommand, "input * map_to_output *");
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(CommandSucceeded(*reply));
    EXPECT_FALSE(connection->Broken());
}

TEST(SwayConnectionTest, NoReplyWithinASecondBreaksTheConnection) {
    FakeSway sway([](int fd) {
        ReadRequest(fd);
        ReadRequest(fd);  // says nothing, until the client goes
    });
    auto connection = SwayConnection::Open(sway.Path());
    ASSERT_NE(connection, nullptr);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection->Request(MessageType::GetTree).has_value());
    // The limit is well above the one second of waiting, to leave room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(connection->Broken());
    // Broken for good: a late reply would answer the wrong request.
    EXPECT_FALSE(connection->Request(MessageType::GetTree).has_value());
}

TEST(SwayConnectionTest, SwayGoingAwayIsNoReply) {
    // The script returns after the request, so the thread closes the socket and the client meets
    // the end of the stream instead of a timeout.
    FakeSway sway([](int fd) { ReadRequest(fd); });
    auto connection = SwayConnection::Open(sway.Path());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->Request(MessageType::GetTree).has_value());
    EXPECT_TRUE(connection->Broken());
}

TEST(SwayConnectionTest, ABrokenStreamIsNoReply) {
    FakeSway sway([](int fd) {
        ReadRequest(fd);
        // With its final zero this is 15 bytes, one more than a header, so the client has a whole
        // header to judge.
        const char junk[] = "not-ipc-at-all";
        ASSERT_EQ(write(fd, junk, sizeof junk), static_cast<ssize_t>(sizeof junk));
        ReadRequest(fd);
    });
    auto connection = SwayConnection::Open(sway.Path());
    ASSERT_NE(connection, nullptr);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection->Request(MessageType::GetTree).has_value());
    EXPECT_TRUE(connection->Broken());
    // At once, not after the wait for a reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST(SwayConnectionTest, NoSocketNoConnection) {
    EXPECT_EQ(SwayConnection::Open("/nonexistent/sway-ipc.sock"), nullptr);
    EXPECT_EQ(SwayConnection::Open(std::string(200, 'x')), nullptr);  // longer than a socket path may be
    const char* saved = std::getenv("SWAYSOCK");
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid. The
    // variable is put back only if it was set, so later tests see the same environment.
    const std::string kept = saved != nullptr ? saved : "";
    unsetenv("SWAYSOCK");
    EXPECT_EQ(SwayConnection::Open(), nullptr);
    if (saved != nullptr) setenv("SWAYSOCK", kept.c_str(), 1);
}

}  // namespace
}  // namespace quorvelle::sway
