#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/StartUp.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {
namespace {

constexpr const wchar_t* kClass = L"QuorvelleWindowTest";
constexpr UINT kPing = WM_APP + 7;

// Records what reaches its member procedure; answers WM_CREATE as told.
class RecordingWindow final : public Window {
public:
    // An answer of 0 lets the creation go on; -1 makes the system destroy the window and the
    // creation fail.
    explicit RecordingWindow(LRESULT createAnswer) : createAnswer_(createAnswer) {}

    bool Open() {
        return Create(GetModuleHandleW(nullptr), WindowClass{kClass}, 0, L"recording", WS_POPUP, 0, 0, 10, 10, nullptr);
    }
    bool OpenOrFail() {
        return CreateOrFail(GetModuleHandleW(nullptr), WindowClass{kClass}, 0, L"recording", WS_POPUP, 0, 0, 10, 10,
                            nullptr);
    }
    void Close() { Destroy(); }

    std::vector<UINT> Seen;
    HWND HwndAtCreate = nullptr;

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Noted before any answer is given, so messages that never reach the base class are
        // recorded too.
        Seen.push_back(msg);
        if (msg == WM_CREATE) {
            HwndAtCreate = hwnd_;
            return createAnswer_;
        }
        if (msg == kPing) return 42;
        return Window::OnMessage(msg, wParam, lParam);
    }
    LRESULT createAnswer_;
};

bool SawMessage(const std::vector<UINT>& seen, UINT msg) {
    for (UINT m : seen) {
        if (m == msg) return true;
    }
    return false;
}

TEST(Window, HandsEveryMessageToTheObjectFromCreationToDestruction) {
    RecordingWindow window(0);
    ASSERT_TRUE(window.Open());
    // Kept apart, because Hwnd() is null once the window is closed.
    const HWND hwnd = window.Hwnd();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(window.Seen.empty());
    EXPECT_EQ(window.Seen.front(), static_cast<UINT>(WM_NCCREATE));
    // The object knows its window before WM_CREATE, so the handler can use it.
    EXPECT_EQ(window.HwndAtCreate, hwnd);
    // The answer has to travel back from OnMessage to the sender.
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 42);

    window.Close();
    EXPECT_EQ(window.Seen.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(window.Hwnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Window, MinusOneFromWmCreateLeavesNoWindow) {
    RecordingWindow window(-1);
    EXPECT_FALSE(window.Open());
    EXPECT_EQ(window.Hwnd(), nullptr);
    // Shows that the creation got as far as WM_CREATE and did not fail earlier, as at registering
    // the class.
    EXPECT_TRUE(SawMessage(window.Seen, WM_CREATE));
    EXPECT_EQ(FindWindowW(kClass, L"recording"), nullptr);
    window.Close();  // nothing to destroy: no harm
}

TEST(Window, AWindowTheProgramNeedsKeepsItsFailureWhenRefusedNamingItsClass) {
    RecordingWindow refused(-1);
    EXPECT_FALSE(refused.OpenOrFail());
    ASSERT_TRUE(refused.CreationFailure());
    EXPECT_EQ(refused.CreationFailure()->Text, TextId::WindowNotCreated);
    const std::string& detail = refused.CreationFailure()->Detail;
    EXPECT_EQ(detail.rfind(" (QuorvelleWindowTest, error ", 0), 0u) << detail;
    EXPECT_EQ(detail.back(), ')') << detail;
    EXPECT_EQ(refused.Hwnd(), nullptr);

    RecordingWindow made(0);
    EXPECT_TRUE(made.OpenOrFail());
    EXPECT_FALSE(made.CreationFailure());
    EXPECT_NE(made.Hwnd(), nullptr);
}

TEST(Window, AnObjectGoneTakesItsWindowAlong) {
    HWND hwnd = nullptr;
    {
        RecordingWindow window(0);
        ASSERT_TRUE(window.Open());
        // Copied out, since the object is gone after this block.
        hwnd = window.Hwnd();
    }
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace quorvelle::win32
