#include "win32/ControlChannel.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "win32/Handles.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

namespace {

constexpr const wchar_t* kControlClass = L"QuorvelleControl";
// Marks our WM_COPYDATA among any other that may arrive.
constexpr ULONG_PTR kCommandTag = 0x51564331;  // "QVC1"
constexpr DWORD kMaxCommandBytes = 16;
// The answers: a command done, refused because the instance is ending, or
// come to nothing for one of the other outcomes, from kFirstOtherOutcome on.
constexpr LRESULT kTaken = 1;
constexpr LRESULT kEnding = 2;
constexpr LRESULT kFirstOtherOutcome = 3;

LRESULT AnswerOf(CommandOutcome outcome) {
    if (outcome == CommandOutcome::Done) return kTaken;
    return kFirstOtherOutcome + static_cast<LRESULT>(outcome) - 1;
}

std::optional<CommandOutcome> OutcomeOfAnswer(DWORD_PTR answer) {
    if (answer == static_cast<DWORD_PTR>(kTaken)) return CommandOutcome::Done;
    const auto last = static_cast<DWORD_PTR>(AnswerOf(CommandOutcome::BoxOpen));
    if (answer < static_cast<DWORD_PTR>(kFirstOtherOutcome) || answer > last) return std::nullopt;
    return static_cast<CommandOutcome>(answer - kFirstOtherOutcome + 1);
}
// The round trip the end-to-end tests wait on: a WM_COPYDATA of this tag,
// the sender's window as its wParam, is answered by posting kProcessedName
// to that window once every message that reached this thread before it has
// been handled. Not a command: nothing the program does depends on it, and
// the registered message means nothing to any other window. Its data, when
// it is a DWORD, asks for the answer no sooner than that many milliseconds:
// timers due earlier (the periodic looks) have run by then.
constexpr ULONG_PTR kProcessedTag = 0x51565031;  // "QVP1"
constexpr const wchar_t* kProcessedName = L"Quorvelle.Processed";
// A timer comes after every sent, posted and input message in the queue, so
// the first one seen after the question finds them all handled.
constexpr UINT_PTR kProcessedTimer = 1;
constexpr DWORD kMaxProcessedDelayMs = 2000;
constexpr UINT kPendingEvents = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
// A queue that never empties (a stream of input) is answered all the same.
constexpr int kMaxProcessedRounds = 100;
constexpr DWORD kFindWindowMs = 3000;
constexpr UINT kAnswerTimeoutMs = 5000;

bool InstanceMutexExists() {
    return KernelHandle(OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutexName)) != nullptr;
}

Delivery SendTo(HWND target, std::string& name, CommandOutcome& outcome) {
    // So that --show may bring the instance's window to the front.
    DWORD pid = 0;
    IgnoreResult(GetWindowThreadProcessId(target, &pid));
    IgnoreResult(AllowSetForegroundWindow(pid));

    COPYDATASTRUCT data{kCommandTag, static_cast<DWORD>(name.size()), name.data()};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &answer)) {
        // Gone meanwhile, or out of our reach (an elevated instance).
        return GetLastError() == ERROR_TIMEOUT ? Delivery::NoAnswer : Delivery::NotRunning;
    }
    if (answer == static_cast<DWORD_PTR>(kEnding)) return Delivery::NotRunning;
    const std::optional<CommandOutcome> said = OutcomeOfAnswer(answer);
    if (!said) return Delivery::NoAnswer;
    outcome = *said;
    return Delivery::Delivered;
}

}  // namespace

Delivery SendToRunningInstance(ControlCommand command, CommandOutcome& outcome) {
    // Only opened, never made: a sender must not look like an instance.
    if (!InstanceMutexExists()) return Delivery::NotRunning;
    // The instance makes its window just after the mutex; one starting now
    // gets a moment.
    HWND target = nullptr;
    const DWORD start = GetTickCount();
    for (;;) {
        target = FindWindowExW(HWND_MESSAGE, nullptr, kControlClass, nullptr);
        if (target != nullptr) break;
        if (GetTickCount() - start > kFindWindowMs || !InstanceMutexExists()) return Delivery::NotRunning;
        Sleep(20);
    }
    // Every control window is tried in turn: one of an instance that is just
    // ending (or hung) must not swallow the command meant for the live one.
    std::string name(CommandName(command));
    Delivery result = Delivery::NotRunning;
    for (; target != nullptr; target = FindWindowExW(HWND_MESSAGE, target, kControlClass, nullptr)) {
        const Delivery delivery = SendTo(target, name, outcome);
        if (delivery == Delivery::Delivered) return delivery;
        if (delivery == Delivery::NoAnswer) result = delivery;  // one is there, but did not answer
    }
    return result;
}

InstanceGuard TakeInstanceMutex(const wchar_t* name) {
    // A null handle is no mutex at all (another kind of object holds the
    // name, say); the last error then says nothing of an instance.
    if (CreateMutexW(nullptr, FALSE, name) == nullptr) return InstanceGuard::Unguarded;
    return GetLastError() == ERROR_ALREADY_EXISTS ? InstanceGuard::Running : InstanceGuard::Acquired;
}

ControlWindow::ControlWindow(HINSTANCE instance, std::function<void(ControlCommand, const CommandAnswer&)> onCommand,
                             std::function<bool()> accepting)
    : onCommand_(std::move(onCommand)), accepting_(std::move(accepting)) {
    // Message-only: never shown, never enumerated with the desktop's windows.
    IgnoreResult(CreateOrFail(instance, WindowClass{kControlClass}, 0, L"", 0, 0, 0, 0, 0,
                              HWND_MESSAGE));  // the failure is kept
}

ControlWindow::~ControlWindow() {
    Destroy();
}

LRESULT ControlWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data != nullptr && data->dwData == kProcessedTag) {
            const auto sender = reinterpret_cast<HWND>(wParam);
            if (sender == nullptr || !IsWindow(sender)) return 0;
            DWORD delay = USER_TIMER_MINIMUM;
            if (data->cbData == sizeof(DWORD) && data->lpData != nullptr) {
                std::memcpy(&delay, data->lpData, sizeof delay);
                delay = std::clamp<DWORD>(delay, USER_TIMER_MINIMUM, kMaxProcessedDelayMs);
            }
            waiting_.push_back(sender);
            processedRounds_ = 0;
            IgnoreResult(SetTimer(hwnd_, kProcessedTimer, delay, nullptr));
            return kTaken;
        }
        if (data == nullptr || data->dwData != kCommandTag || data->lpData == nullptr ||
            data->cbData > kMaxCommandBytes) {
            return 0;
        }
        const auto command = CommandNamed(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
        if (!command) return 0;
        if (accepting_ && !accepting_()) return kEnding;
        // The command runs now and replies with its outcome before it shows
        // anything (a box runs a loop of its own), so the sender learns what
        // came of it and returns at once.
        LRESULT result = kEnding;  // unanswered: refused as the exit began
        bool answered = false;
        if (onCommand_) {
            onCommand_(*command, [&result, &answered](CommandOutcome outcome) {
                if (answered) return;
                answered = true;
                result = AnswerOf(outcome);
                IgnoreResult(ReplyMessage(result));
            });
        }
        return result;
    }
    if (msg == WM_CLOSE) {
        // Anyone may send it; the channel lives as long as the program, or
        // every later command would find no instance.
        return 0;
    }
    if (msg == WM_TIMER && wParam == kProcessedTimer) {
        // A modal loop that filters messages may hand the timer over early.
        if (HIWORD(GetQueueStatus(kPendingEvents)) != 0 && ++processedRounds_ < kMaxProcessedRounds) return 0;
        IgnoreResult(KillTimer(hwnd_, kProcessedTimer));
        static const UINT processed = RegisterWindowMessageW(kProcessedName);
        for (HWND sender : waiting_) IgnoreResult(PostMessageW(sender, processed, 0, 0));
        waiting_.clear();
        return 0;
    }
    return Window::OnMessage(msg, wParam, lParam);
}

}  // namespace quorvelle::win32
