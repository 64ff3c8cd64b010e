// The free key on Windows: RegisterHotKey tells its press (and, while it is
// held, its repeats) but never its release, so from the press on the key's
// state is read every 15 ms until it is up. A modifier alone is no hot key
// at all: while a lock is in force its state is read every 15 ms for the
// press too. No timer runs otherwise.
#pragma once

#include <cstdint>

#include "hotkeys/HoldTracker.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

class FreeKeyWatch {
public:
    // The window's timer identifier, well apart from the lock's tick.
    static constexpr UINT_PTR kTimerId = 0x4652;
    static constexpr UINT_PTR kPollTimerId = 0x4653;
    static constexpr UINT kIntervalMs = 15;

    FreeKeyWatch() = default;
    ~FreeKeyWatch() {
        Stop();
        Poll(nullptr, 0);
    }
    FreeKeyWatch(const FreeKeyWatch&) = delete;
    FreeKeyWatch& operator=(const FreeKeyWatch&) = delete;

    // The hot key's press: watch `virtualKey` on `window`'s timer until it is up. A repeat's
    // press while watching changes nothing. False when no timer can be had:
    // the caller then lets the hold go at once, so the cursor is never
    // left free with nothing to end it.
    bool Start(HWND window, std::uint8_t virtualKey);
    // On the timer: true once the key is up (the watch then ends).
    bool KeyWentUp();
    void Stop();
    bool Watching() const { return hold_.Held(); }

    // Reads `virtualKey` for its press on `window`'s timer from now on (0:
    // stops); the same key again changes nothing.
    void Poll(HWND window, std::uint8_t virtualKey);
    // On the poll's timer: the polled key is down and no press is being
    // watched.
    std::uint8_t PolledKeyWentDown() const;

private:
    HWND window_ = nullptr;
    HoldTracker hold_;  // the key watched, from its press to the read that finds it up
    HWND pollWindow_ = nullptr;
    std::uint8_t polled_ = 0;
};

}  // namespace quorvelle::win32
