#include <gtest/gtest.h>

#include "win32/Win32Lock.h"

namespace quorvelle::win32 {
namespace {

HWND MakeWindow(const wchar_t* cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(Win32LockTest, NoWindowTheDesktopAndOurOwnWindowsAreNotLockable) {
    Win32Lock lock;
    EXPECT_FALSE(lock.IsLockable(0));
    EXPECT_FALSE(lock.IsLockable(ToWindowId(GetDesktopWindow())));
    if (HWND shell = GetShellWindow()) {
        EXPECT_FALSE(lock.IsLockable(ToWindowId(shell)));
    }
    // Our own: a game's window never lives in our process; a taskbar's or
    // a menu's class would be refused anywhere.
    for (const wchar_t* cls : {L"QuorvelleLockTestOwn", L"Shell_TrayWnd", L"WorkerW"}) {
        HWND own = MakeWindow(cls);
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(lock.IsLockable(ToWindowId(own)));
        DestroyWindow(own);
    }
}

}  // namespace
}  // namespace quorvelle::win32
