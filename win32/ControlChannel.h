// Commands from outside on Windows (`quorvelle.exe --toggle` and the like):
// the single-instance mutex says whether an instance runs, and a window of
// its own, message-only, takes the command as WM_COPYDATA, runs it and
// replies with what came of it before it shows anything.
#pragma once

#include <functional>
#include <vector>

#include "form/CommandLine.h"
#include "form/StartUp.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {

// Held by the instance for the life of its process.
constexpr const wchar_t* kInstanceMutexName = L"Quorvelle";

// Creates the mutex named `name`; its handle stays open, and the mutex held,
// until the process ends. Unguarded when the system gives no mutex at all.
InstanceGuard TakeInstanceMutex(const wchar_t* name);

// `outcome`: what the instance made of a delivered command.
Delivery SendToRunningInstance(ControlCommand command, CommandOutcome& outcome);

class ControlWindow final : private Window {
public:
    using Window::CreationFailure;
    // While `accepting` says no (the exit has begun), a command is refused
    // with an answer its sender takes as no instance running.
    ControlWindow(HINSTANCE instance, std::function<void(ControlCommand, const CommandAnswer&)> onCommand,
                  std::function<bool()> accepting = nullptr);
    ~ControlWindow() override;

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::function<void(ControlCommand, const CommandAnswer&)> onCommand_;
    std::function<bool()> accepting_;
    // The tests' round trips waiting for the queue to be handled.
    std::vector<HWND> waiting_;
    int processedRounds_ = 0;
};

}  // namespace quorvelle::win32
