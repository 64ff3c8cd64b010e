// The control window's round trip for the end-to-end tests: its answer comes
// only once what reached the thread before the question has been handled.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win32/ControlChannel.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {
namespace {

constexpr ULONG_PTR kProcessedTag = 0x51565031;  // "QVP1"
constexpr UINT kEvent = WM_APP + 9;
constexpr UINT_PTR kLookTimer = 7;
constexpr int kAnswered = -1;
constexpr int kLooked = -2;
constexpr DWORD kWaitMs = 5000;

// The asking side, and the events queued before its question: what it saw, in order.
class Recorder final : public Window {
public:
    Recorder() : answer_(RegisterWindowMessageW(L"Quorvelle.Processed")) {
        EXPECT_TRUE(Create(GetModuleHandleW(nullptr), WindowClass{L"QuorvelleProcessedTest"}, 0, L"", 0, 0, 0, 0, 0,
                           HWND_MESSAGE));
    }
    ~Recorder() override { Destroy(); }

    std::vector<int> Seen;

    bool Answered() const {
        for (int seen : Seen) {
            if (seen == kAnswered) return true;
        }
        return false;
    }

    // Handles this thread's messages until the answer came or kWaitMs passed.
    void PumpUntilAnswered() {
        const ULONGLONG end = GetTickCount64() + kWaitMs;
        while (!Answered() && GetTickCount64() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (!Answered()) IgnoreResult(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT));
        }
    }

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kEvent) Seen.push_back(static_cast<int>(wParam));
        if (msg == WM_TIMER && wParam == kLookTimer) Seen.push_back(kLooked);
        if (msg == answer_) Seen.push_back(kAnswered);
        return Window::OnMessage(msg, wParam, lParam);
    }
    UINT answer_;
};

HWND ControlHwnd() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"QuorvelleControl", nullptr);
}

LRESULT Ask(HWND sender, const DWORD* afterMs = nullptr) {
    DWORD after = afterMs != nullptr ? *afterMs : 0;
    COPYDATASTRUCT data{kProcessedTag, afterMs != nullptr ? static_cast<DWORD>(sizeof after) : 0, &after};
    return SendMessageW(ControlHwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

TEST(ControlChannelProcessed, AnswersOnlyAfterEverythingQueuedBeforeTheQuestion) {
    ControlWindow control(GetModuleHandleW(nullptr), nullptr);
    Recorder recorder;
    ASSERT_NE(ControlHwnd(), nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(PostMessageW(recorder.Hwnd(), kEvent, static_cast<WPARAM>(i), 0));
    EXPECT_EQ(Ask(recorder.Hwnd()), 1);
    recorder.PumpUntilAnswered();
    ASSERT_EQ(recorder.Seen.size(), 51U);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(recorder.Seen[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(recorder.Seen.back(), kAnswered);
}

TEST(ControlChannelProcessed, AskedToWaitAnswersAfterTheTimersDueMeanwhile) {
    ControlWindow control(GetModuleHandleW(nullptr), nullptr);
    Recorder recorder;
    // A periodic look, as the program's own, shorter than the wait asked for.
    ASSERT_NE(SetTimer(recorder.Hwnd(), kLookTimer, 50, nullptr), 0U);
    const DWORD after = 200;
    EXPECT_EQ(Ask(recorder.Hwnd(), &after), 1);
    recorder.PumpUntilAnswered();
    IgnoreResult(KillTimer(recorder.Hwnd(), kLookTimer));
    ASSERT_TRUE(recorder.Answered());
    ASSERT_GE(recorder.Seen.size(), 2U);
    EXPECT_EQ(recorder.Seen.front(), kLooked);
}

TEST(ControlChannelProcessed, RunsNoCommandAndTakesNoQuestionWithoutASender) {
    std::vector<ControlCommand> ran;
    ControlWindow control(GetModuleHandleW(nullptr),
                          [&ran](ControlCommand command, const CommandAnswer&) { ran.push_back(command); });
    Recorder recorder;
    EXPECT_EQ(Ask(nullptr), 0);
    EXPECT_EQ(Ask(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7ffe))), 0);  // no window
    EXPECT_EQ(Ask(recorder.Hwnd()), 1);
    recorder.PumpUntilAnswered();
    EXPECT_TRUE(recorder.Answered());
    EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace quorvelle::win32
