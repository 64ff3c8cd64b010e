/*
 * Polls a held key from a window timer: Start sets it, and KeyWentUp stops it once the key is up.
 */
#include "win32/FreeKeyWatch.h"

#include "win32/Win32.h"

namespace quorvelle::win32 {

bool FreeKeyWatch::Start(HWND window, std::uint8_t virtualKey) {
    // key_ is zero while idle: a repeat returns true, a zero virtualKey when idle false.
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

}  // namespace quorvelle::win32
