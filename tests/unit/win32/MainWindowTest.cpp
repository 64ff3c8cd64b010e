#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "form/FormLayout.h"
#include "settings/Settings.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"
#include "tests/unit/win32/ChildWindows.h"
#include "win32/AppWindow.h"
#include "win32/MainWindow.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

using quorvelle::test::Children;

HFONT FontOf(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

bool Alive(HFONT font) {
    // GetObjectType gives 0 for a handle that names no GDI object, so a deleted font reads as not
    // alive.
    return GetObjectType(font) == OBJ_FONT;
}

LONG HeightOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    // Negative for a character height, positive for a cell height; compare it by absolute value.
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
            // Has to be read before WM_SETFONT is passed on below, for afterwards the control
            // reports the new font. DefSubclassProc asks the control past this watcher.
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
    ASSERT_EQ(controls.size(), kFormControlCount);

    std::set<HFONT> oldFonts;
    for (HWND c : controls) {
        ASSERT_TRUE(Alive(FontOf(c)));
        oldFonts.insert(FontOf(c));
    }
    // The form's, the title's, the Latin face's and, where the memo's lines
    // need a smaller one, the memo's.
    ASSERT_GE(oldFonts.size(), 3u);
    ASSERT_LE(oldFonts.size(), 4u);
    HWND memo = window.ControlHwnd(FormControl::memShow);

    FontSwaps swaps;
    for (HWND c : controls) ASSERT_TRUE(SetWindowSubclass(c, FontSwaps::Watch, 1, reinterpret_cast<DWORD_PTR>(&swaps)));
    RECT suggested{40, 30, 500, 400};
    SendMessageW(window.Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    for (HWND c : controls) RemoveWindowSubclass(c, FontSwaps::Watch, 1);

    for (HWND c : controls) {
        const auto& seen = swaps.byControl[c];
        // The memo tries smaller fonts until its lines fit.
        ASSERT_GE(seen.size(), 1u);
        if (c != memo) {
            ASSERT_EQ(seen.size(), 1u);
        }
        for (const auto& swap : seen) EXPECT_TRUE(swap.heldAlive) << "a control still held a deleted font";
        EXPECT_TRUE(oldFonts.count(seen[0].held));
        EXPECT_TRUE(Alive(FontOf(c)));
        EXPECT_FALSE(oldFonts.count(FontOf(c)));
    }
    for (HFONT old : oldFonts) EXPECT_FALSE(Alive(old)) << "an old font was kept";

    // 9 and 12 points at 144 dpi; the controls placed anew (btnExit's
    // 192, 176, 81 x 25) and the window where the system suggested.
    std::set<LONG> heights;
    for (HWND c : controls) {
        if (c != memo) heights.insert(std::abs(HeightOf(FontOf(c))));  // a fitted face's may be line heights
    }
    EXPECT_EQ(heights, (std::set<LONG>{18, 24}));
    EXPECT_LE(std::abs(HeightOf(FontOf(memo))), 18);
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

std::wstring TextOf(HWND w) {
    wchar_t buffer[256] = {};
    GetWindowTextW(w, buffer, 256);
    return buffer;
}

bool HasStyle(HWND w, LONG_PTR bits) {
    // True only if all of the bits asked for are set.
    return (GetWindowLongPtrW(w, GWL_STYLE) & bits) == bits;
}

TEST(MainWindow, EachEditComesRightAfterTheLabelThatNamesIt) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, "Quorvelle");
    MainWindow window(instance, app);
    // Screen readers name an edit by the static control just before it.
    for (FormControl edit :
         {FormControl::hkShow, FormControl::hkLock, FormControl::hkFree, FormControl::edtTH, FormControl::edtBW}) {
        HWND label = GetWindow(window.ControlHwnd(edit), GW_HWNDPREV);
        EXPECT_EQ(label, window.ControlHwnd(LabelOf(edit)));
        EXPECT_EQ(TextOf(label), Widen(std::string(ControlText(LabelOf(edit)))));
    }
    // pnlShow's design-time caption is not there to be read out.
    EXPECT_EQ(TextOf(window.ControlHwnd(FormControl::pnlShow)), L"");
}

TEST(MainWindow, AClosedSettingsAreaIsHiddenDisabledAndOutOfTheTabOrder) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, "Quorvelle");
    MainWindow window(instance, app);
    HWND exit = window.ControlHwnd(FormControl::btnExit);
    HWND setKey = window.ControlHwnd(FormControl::btnSetKey);
    window.SetSettingsAreaOpen(false);
    for (const ControlLayout& l : kFormLayout) {
        HWND c = window.ControlHwnd(l.control);
        // The style bit is the control's own; IsWindowVisible would also depend on whether its
        // parents are shown.
        const bool shown = HasStyle(c, WS_VISIBLE) && IsWindowEnabled(c);
        EXPECT_EQ(shown, l.area == FormArea::Always && l.enabled) << l.name;
    }
    // With the area closed the two buttons are the only tab stops left, so each leads to the
    // other, the second by wrapping round.
    EXPECT_EQ(GetNextDlgTabItem(window.Hwnd(), exit, FALSE), setKey);
    EXPECT_EQ(GetNextDlgTabItem(window.Hwnd(), setKey, FALSE), exit);

    window.SetSettingsAreaOpen(true);
    for (const ControlLayout& l : kFormLayout) {
        HWND c = window.ControlHwnd(l.control);
        EXPECT_EQ(HasStyle(c, WS_VISIBLE) && IsWindowEnabled(c), l.enabled) << l.name;
    }
    EXPECT_EQ(GetNextDlgTabItem(window.Hwnd(), setKey, FALSE), window.ControlHwnd(FormControl::hkShow));
}

// The window with a form of fakes attached, as the program runs it.
struct AttachedForm {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app{instance, "Quorvelle"};
    MainWindow window{instance, app};
    test::TempDir temp{"quorvelle-window"};
    test::FormFakes fakes;
    test::FakeApp program{fakes.log};
    MainForm form{window, program, fakes.Services(window, PathToUtf8(temp.Path() / kSettingsFileName))};
    Win32HotKeys hotKeys;

    AttachedForm() {
        form.Create();
        window.Attach(form, hotKeys);
    }
    ~AttachedForm() { window.Detach(); }
    AttachedForm(const AttachedForm&) = delete;
    AttachedForm& operator=(const AttachedForm&) = delete;
};

TEST(MainWindow, AHotKeyClearedWithoutANoticeIsReleasedAtOnce) {
    AttachedForm attached;
    MainWindow& window = attached.window;
    MainForm& form = attached.form;
    test::CallLog& log = attached.fakes.log;
    window.SetSettingsAreaOpen(true);
    log.clear();
    for (UINT key : {VK_BACK, VK_DELETE, VK_ESCAPE}) {
        window.SetShowKey(kDefaultShowKey);
        form.OnKeyEdited(HotKeySlot::Show);
        log.clear();
        HWND edit = window.ControlHwnd(FormControl::hkShow);
        SendMessageW(edit, WM_KEYDOWN, key, 0);
        SendMessageW(edit, WM_KEYUP, key, 0);
        EXPECT_EQ(window.ShowKey(), 0) << key;
        EXPECT_EQ(log, test::CallLog{"Unregister(Show)"}) << key;
    }
}

TEST(MainWindow, ADisplayChangeFreesALockLeftOffTheDesktopAndHoldsItAgainOnceBack) {
    AttachedForm attached;
    MainWindow& window = attached.window;
    test::FormFakes& fakes = attached.fakes;
    constexpr WindowId kGame = 0x100;
    const Rect large{0, 0, 1024, 768}, small{0, 0, 640, 480};
    fakes.lockOs.Desktop = large;
    fakes.lockOs.Rects[kGame] = Rect{700, 520, 1000, 720};
    fakes.lockOs.Foreground = kGame;
    attached.form.ToggleLock();
    ASSERT_TRUE(fakes.lockOs.SystemClip.has_value());
    // A monitor's resolution lowered: the window is wholly off the desktop.
    fakes.lockOs.Desktop = small;
    SendMessageW(window.Hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
    EXPECT_EQ(fakes.lockOs.SystemClip, std::nullopt);
    fakes.lockOs.Desktop = large;
    SendMessageW(window.Hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(fakes.lockOs.SystemClip, (Rect{703, 543, 997, 717}));
    attached.form.ToggleLock();
}

RECT PlaceInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A control's text as it draws it, in the font it holds.
int DrawnWidth(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    HDC dc = GetDC(control);
    // A DC does not take up the control's font by itself; without this the width would be that of
    // another font. The old one goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, FontOf(control));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures. Without DT_NOPREFIX an ampersand counts as a mnemonic mark and
    // adds no width.
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.right - r.left;
}

TEST(MainWindow, InEnglishAtEveryDpiEveryLabelIsWholeAndTheFormHoldsThem) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const UINT dpi : {96u, 120u, 144u, 192u}) {
        // Language and DPI can change in either order, and each must lay the form out with the
        // other already in force.
        for (const bool languageFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(dpi) + (languageFirst ? " dpi, English first" : " dpi, English after"));
            AppWindow app(instance, "Quorvelle");
            MainWindow window(instance, app);
            RECT suggested{40, 30, 500, 400};
            if (languageFirst) window.SetLanguage(Language::English);
            SendMessageW(window.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            if (!languageFirst) window.SetLanguage(Language::English);
            RECT client{};
            GetClientRect(window.Hwnd(), &client);
            // English may widen the form but not shrink it below its design: at 144 dpi at least
            // 1.5 times kClientWidth.
            EXPECT_GE(client.right, MulDiv(kClientWidth, static_cast<int>(dpi), 96));
            for (const ControlLayout& l : kFormLayout) {
                HWND c = window.ControlHwnd(l.control);
                const RECT place = PlaceInParent(c);
                if (l.kind == ControlKind::Label || l.kind == ControlKind::Button) {
                    EXPECT_LE(DrawnWidth(c), place.right - place.left) << l.name;
                }
                if (l.kind == ControlKind::Label) {
                    // What follows it: its edit, or the locked window's caption.
                    const FormControl next = l.labels != FormControl::Count ? l.labels : FormControl::lblLockCaption;
                    EXPECT_LE(place.right, PlaceInParent(window.ControlHwnd(next)).left) << l.name;
                }
                // No parent control means it sits on the form itself. Places inside a panel count
                // from that panel, so they cannot be compared with the form's client width.
                if (l.parent == FormControl::Count) {
                    EXPECT_LE(place.right, client.right) << l.name;
                }
            }
            // Shows that English is really in force; the widths alone could also pass with the
            // Chinese texts.
            EXPECT_EQ(TextOf(window.ControlHwnd(FormControl::lblTitleHeight)), L"Title bar height:");
        }
    }
}

TEST(MainWindow, BackInChineseTheFormTakesItsDesignedPlacesAgain) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    AppWindow app(instance, "Quorvelle");
    MainWindow window(instance, app);
    // English first, so that there are changed places to undo.
    window.SetLanguage(Language::English);
    window.SetLanguage(Language::Chinese);
    RECT client{};
    GetClientRect(window.Hwnd(), &client);
    // Compared without scaling, so this test counts on a window that starts at 96 dpi.
    EXPECT_EQ(client.right, kClientWidth);
    for (const ControlLayout& l : kFormLayout) {
        if (l.kind == ControlKind::LockCaption) continue;  // as wide as its text
        const RECT place = PlaceInParent(window.ControlHwnd(l.control));
        EXPECT_EQ(place.left, l.rect.left) << l.name;
        EXPECT_EQ(place.right - place.left, l.rect.width) << l.name;
    }
}

}  // namespace
}  // namespace quorvelle::win32
