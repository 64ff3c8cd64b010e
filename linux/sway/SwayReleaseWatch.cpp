#include "linux/sway/SwayReleaseWatch.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "linux/sway/SwayConnection.h"

extern char** environ;

namespace quorvelle::sway {

ReleaseWatch::~ReleaseWatch() {
    Stop();
}

void ReleaseWatch::Stop() {
    // Closing is the word: the watcher releases what is still held and ends.
    socket_.Reset();
    if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
    pid_ = -1;
}

bool ReleaseWatch::Start() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    Fd ours(pair[0]);
    const Fd theirs(pair[1]);  // the watcher's copy is its stdin: ours closes here
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copy open across exec; nothing else of ours is.
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    std::string name = "quorvelle";
    std::string argument = kWatcherArgument;
    char* argv[] = {name.data(), argument.data(), nullptr};
    // This very program, whatever PATH says.
    const int error = posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        return false;
    }
    socket_ = std::move(ours);
    return true;
}

bool ReleaseWatch::Tell(bool held) {
    if (!socket_.Valid() && !Start()) return false;
    const char word = held ? kHeldWord : kReleasedWord;
    if (send(socket_.Get(), &word, 1, MSG_NOSIGNAL) == 1) return true;
    Stop();
    if (!Start()) return false;
    return send(socket_.Get(), &word, 1, MSG_NOSIGNAL) == 1;
}

namespace {

void Release(SwayConnection& sway) {
    const auto reply = sway.Request(MessageType::GetTree);
    const auto tree = reply ? ParseTree(*reply) : std::nullopt;
    // Without the layout, the half of the release that needs none.
    const std::string command = tree ? ReleaseCommand(tree->Layout) : "input * map_to_output *";
    // A connection that waited in vain is broken: the command takes a new one.
    std::unique_ptr<SwayConnection> fresh = sway.Broken() ? SwayConnection::Open() : nullptr;
    SwayConnection& to = fresh ? *fresh : sway;
    const auto done = to.Request(MessageType::RunCommand, QByteArray::fromStdString(command));
    if (!done || !CommandSucceeded(*done)) std::fputs("quorvelle: sway did not release the pointer\n", stderr);
}

}  // namespace

int RunReleaseWatcher() {
    // The program's end is told by the socket alone: a signal to the whole
    // group (Ctrl+C, a session's hang-up) must not end the watcher first.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // Whatever else the program had open is not ours to keep.
    close_range(3, ~0U, 0);
    auto sway = SwayConnection::Open();
    if (!sway) return 1;
    bool held = false;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sway->Fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        // Sway says nothing unasked: anything here is its end.
        if (fds[1].revents != 0) return 0;
        if (fds[0].revents == 0) continue;
        char words[64];
        const ssize_t n = read(STDIN_FILENO, words, sizeof words);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            held = HeldAfter(held, words, static_cast<std::size_t>(n));
            continue;
        }
        if (held) Release(*sway);
        return 0;
    }
}

}  // namespace quorvelle::sway
