/*
 * Two window timers drive reads of the keyboard's state. Start opens a hold, and KeyWentUp, asked
 * on its ticks, closes it at the release. Poll separately sets the key whose press
 * PolledKeyWentDown reports, silent while a hold runs.
 */
#include "win32/FreeKeyWatch.h"

#include "win32/Win32.h"

namespace quorvelle::win32 {

bool FreeKeyWatch::Start(HWND window, std::uint8_t virtualKey) {
    if (hold_.Held() || virtualKey == 0) return hold_.Held();
    // The timer comes before the press is recorded, so a refusal leaves no hold behind.
    if (SetTimer(window, kTimerId, kIntervalMs, nullptr) == 0) return false;
    window_ = window;
    hold_.Press(virtualKey);
    return true;
}

bool FreeKeyWatch::KeyWentUp() {
    // The top bit: down at this moment.
    const auto key = static_cast<int>(hold_.HeldKey());
    if (!hold_.Held() || !hold_.Poll((GetAsyncKeyState(key) & 0x8000) != 0)) return false;
    IgnoreResult(KillTimer(window_, kTimerId));
    return true;
}

void FreeKeyWatch::Stop() {
    if (!hold_.Held()) return;
    IgnoreResult(KillTimer(window_, kTimerId));
    hold_.Forget();
}

void FreeKeyWatch::Poll(HWND window, std::uint8_t virtualKey) {
    if (virtualKey == polled_ && (virtualKey == 0 || window == pollWindow_)) return;
    if (polled_ != 0) IgnoreResult(KillTimer(pollWindow_, kPollTimerId));
    // Cleared before the new timer is asked for: if that fails, the same key can be tried again.
    polled_ = 0;
    // Without a timer the key does nothing, as a hot key the system refused.
    if (virtualKey == 0 || SetTimer(window, kPollTimerId, kIntervalMs, nullptr) == 0) return;
    pollWindow_ = window;
    polled_ = virtualKey;
}

std::uint8_t FreeKeyWatch::PolledKeyWentDown() const {
    if (polled_ == 0 || hold_.Held()) return 0;
    return (GetAsyncKeyState(polled_) & 0x8000) != 0 ? polled_ : 0;
}

}  // namespace quorvelle::win32
