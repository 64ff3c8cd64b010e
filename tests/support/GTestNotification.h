// GoogleTest's Notification for a C++ library without std::mutex (MinGW-w64's
// win32 thread model, which the shipped exe is built with). GoogleTest holds
// back its own helper threads on it; no test of ours starts one.
#pragma once

#include <atomic>

namespace testing::internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }

    // Spins: nothing here blocks a thread, and only GoogleTest's own thread
    // tests ever wait.
    void WaitForNotification() const {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
