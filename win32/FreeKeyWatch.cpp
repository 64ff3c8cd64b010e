#include "win32/FreeKeyWatch.h"

#include "win32/Win32.h"

namespace quorvelle::win32 {

bool FreeKeyWatch::Start(HWND window, std::uint8_t virtualKey) {
    if (key_ != 0 || virtualKey == 0) return key_ != 0;
    if (SetTimer(window, kTimerId, kIntervalMs, nullptr) == 0) return false;
    window_ = window;
    key_ = virtualKey;
    return true;
}

bool FreeKeyWatch::KeyWentUp() {
    if (key_ == 0) return false;
    // The top bit: down at this moment.
    if ((GetAsyncKeyState(key_) & 0x8000) != 0) return false;
    Stop();
    return true;
}

void FreeKeyWatch::Stop() {
    if (key_ == 0) return;
    IgnoreResult(KillTimer(window_, kTimerId));
    key_ = 0;
}

void FreeKeyWatch::Poll(HWND window, std::uint8_t virtualKey) {
    if (virtualKey == polled_ && (virtualKey == 0 || window == pollWindow_)) return;
    if (polled_ != 0) IgnoreResult(KillTimer(pollWindow_, kPollTimerId));
    polled_ = 0;
    // Without a timer the key does nothing, as a hot key the system refused.
    if (virtualKey == 0 || SetTimer(window, kPollTimerId, kIntervalMs, nullptr) == 0) return;
    pollWindow_ = window;
    polled_ = virtualKey;
}

std::uint8_t FreeKeyWatch::PolledKeyWentDown() const {
    if (polled_ == 0 || key_ != 0) return 0;
    return (GetAsyncKeyState(polled_) & 0x8000) != 0 ? polled_ : 0;
}

}  // namespace quorvelle::win32
