#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "win32/AppWindow.h"
#include "win32/MainWindow.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HFONT FontOf(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

bool Alive(HFONT font) {
    return GetObjectType(font) == OBJ_FONT;
}

LONG HeightOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfHeight;
}

// Sees each control take a new font, and whether the one it held until then
// was still there at that moment.
struct FontSwaps {
    struct Swap {
        HFONT held;
        bool heldAlive;
    };
    std::map<HWND, std::vector<Swap>> byControl;

    static LRESULT CALLBACK Watch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        if (msg == WM_SETFONT) {
            const auto held = reinterpret_cast<HFONT>(DefSubclassProc(hwnd, WM_GETFONT, 0, 0));
            reinterpret_cast<FontSwaps*>(self)->byControl[hwnd].push_back({held, Alive(held)});
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
};

TEST(MainWindow, DpiChangeDeletesTheOldFontsOnlyOnceEveryControlHoldsANewOne) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, "Quorvelle");
    MainWindow window(instance, app);
    const std::vector<HWND> controls = Children(window.Hwnd());
    ASSERT_EQ(controls.size(), static_cast<std::size_t>(MainWindow::ControlCount));

    std::set<HFONT> oldFonts;
    for (HWND c : controls) {
        ASSERT_TRUE(Alive(FontOf(c)));
        oldFonts.insert(FontOf(c));
    }
    ASSERT_EQ(oldFonts.size(), 2u);  // the form's and the title's

    FontSwaps swaps;
    for (HWND c : controls) ASSERT_TRUE(SetWindowSubclass(c, FontSwaps::Watch, 1, reinterpret_cast<DWORD_PTR>(&swaps)));
    RECT suggested{40, 30, 500, 400};
    SendMessageW(window.Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    for (HWND c : controls) RemoveWindowSubclass(c, FontSwaps::Watch, 1);

    for (HWND c : controls) {
        const auto& seen = swaps.byControl[c];
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].heldAlive) << "a control still held a deleted font";
        EXPECT_TRUE(oldFonts.count(seen[0].held));
        EXPECT_TRUE(Alive(FontOf(c)));
        EXPECT_FALSE(oldFonts.count(FontOf(c)));
    }
    for (HFONT old : oldFonts) EXPECT_FALSE(Alive(old)) << "an old font was kept";

    // 9 and 12 points at 144 dpi; the controls placed anew (btnExit's
    // 192, 176, 81 x 25) and the window where the system suggested.
    std::set<LONG> heights;
    for (HWND c : controls) heights.insert(std::abs(HeightOf(FontOf(c))));  // a substitute face's are line heights
    EXPECT_EQ(heights, (std::set<LONG>{18, 24}));
    RECT exit{};
    GetWindowRect(FindWindowExW(window.Hwnd(), nullptr, L"BUTTON", L"退出"), &exit);
    MapWindowPoints(nullptr, window.Hwnd(), reinterpret_cast<POINT*>(&exit), 2);
    EXPECT_EQ(exit.left, 288);
    EXPECT_EQ(exit.top, 264);
    EXPECT_EQ(exit.right - exit.left, 122);
    EXPECT_EQ(exit.bottom - exit.top, 38);
    RECT frame{};
    GetWindowRect(window.Hwnd(), &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
}

}  // namespace
}  // namespace quorvelle::win32
