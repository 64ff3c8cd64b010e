#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win32/Handles.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

TEST(Handles, AFontAndABrushAreDeletedWhenTheirHolderGoes) {
    HFONT rawFont = nullptr;
    HBRUSH rawBrush = nullptr;
    {
        const Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
        const Brush brush(CreateSolidBrush(RGB(1, 2, 3)));
        rawFont = font.get();
        rawBrush = brush.get();
        ASSERT_EQ(GetObjectType(rawFont), static_cast<DWORD>(OBJ_FONT));
        ASSERT_EQ(GetObjectType(rawBrush), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(GetObjectType(rawFont), 0u);
    EXPECT_EQ(GetObjectType(rawBrush), 0u);
}

TEST(Handles, AKernelHandleIsClosedWhenItsHolderGoes) {
    HANDLE raw = nullptr;
    {
        const KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        raw = event.get();
        DWORD flags = 0;
        ASSERT_TRUE(GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

TEST(Handles, AMenuIsDestroyedWhenItsHolderGoes) {
    HMENU raw = nullptr;
    {
        const Menu menu(CreatePopupMenu());
        raw = menu.get();
        ASSERT_TRUE(IsMenu(raw));
    }
    EXPECT_FALSE(IsMenu(raw));
}

TEST(Handles, HooksHeldInAListAreUnhookedWithIt) {
    std::vector<WinEventHook> hooks;
    hooks.emplace_back(SetWinEventHook(
        EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}, 0, 0, WINEVENT_OUTOFCONTEXT));
    ASSERT_TRUE(hooks.front());
    const HWINEVENTHOOK raw = hooks.front().get();
    hooks.clear();
    // Unhooked already: a second unhook is refused.
    EXPECT_FALSE(UnhookWinEvent(raw));
}

}  // namespace
}  // namespace quorvelle::win32
