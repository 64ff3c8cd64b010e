// The safety net for the pointer's mapping: a small process of the program's
// own (this binary, started with kWatcherArgument) holds one end of a socket
// pair from the program. The program says on it whether a mapping is in
// force; when the socket closes, however the program ended (SIGKILL
// included), the watcher releases the pointer over the whole layout if one
// was, and ends. It ends too when sway does. It needs no X and no Qt.
#pragma once

#include <sys/types.h>

#include "linux/Fd.h"

namespace quorvelle::sway {

inline constexpr const char* kWatcherArgument = "--sway-release-watcher";

// The program's side.
class ReleaseWatch {
public:
    ReleaseWatch() = default;
    ~ReleaseWatch();
    ReleaseWatch(const ReleaseWatch&) = delete;
    ReleaseWatch& operator=(const ReleaseWatch&) = delete;

    // Tells the watcher, started on the first word; false when it cannot be
    // started or is gone (started again on the next word).
    bool Tell(bool held);

private:
    bool Start();
    void Stop();

    Fd socket_;
    pid_t pid_ = -1;
};

// The watcher's side: stdin is the program's socket. Returns the exit code.
int RunReleaseWatcher();

}  // namespace quorvelle::sway
