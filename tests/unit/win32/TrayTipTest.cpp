/*
 * Checks the tray tip for a locked window from end to end: LockedTip puts the program's name and
 * the title together in UTF-8, and TipText turns that into UTF-16 of limited length.
 */
#include <gtest/gtest.h>

#include "tray/TrayIcon.h"
#include "win32/Win32Tray.h"

namespace quorvelle::win32 {
namespace {

TEST(TrayTip, TheLockedTipIsCutTo127UnitsNeverInsideACharacter) {
    const std::string prefix = LockedTip("Quorvelle", "");  // "Quorvelle - 已锁定: ": 17 units
    const std::wstring widePrefix = L"Quorvelle - \x5DF2\x9501\x5B9A: ";
    // The cases count on these 17 units: 127 - 17 leaves 110 for the title. After 109 letters a
    // pair would need units 127 and 128, so it is dropped whole and the tip ends at 126.
    ASSERT_EQ(Win32Tray::TipText(prefix), widePrefix);
    const std::string smiley = "\xF0\x9F\x98\x80";  // two units
    const struct {
        const char* Name;
        std::string Title;
        std::wstring Tip;
    } cases[] = {
        {"short", "Diablo II", widePrefix + L"Diablo II"},
        {"exactly full", std::string(110, 'x'), widePrefix + std::wstring(110, L'x')},
        {"one over", std::string(111, 'x'), widePrefix + std::wstring(110, L'x')},
        {"a pair across the end", std::string(109, 'x') + smiley, widePrefix + std::wstring(109, L'x')},
        {"a pair that just fits", std::string(108, 'x') + smiley,
         widePrefix + std::wstring(108, L'x') + L"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win32Tray::TipText(LockedTip("Quorvelle", c.Title)), c.Tip) << c.Name;
    }
    // A title of Chinese characters, one unit each: cut after the 110th.
    std::string chinese;
    // Three bytes in UTF-8 but one unit in UTF-16, so a limit counted in bytes would cut far too
    // early.
    for (int i = 0; i < 120; ++i) chinese += "\xE6\xB8\xB8";  // 游
    const std::wstring tip = Win32Tray::TipText(LockedTip("Quorvelle", chinese));
    EXPECT_EQ(tip.size(), 127u);
    EXPECT_EQ(tip.substr(17), std::wstring(110, L'\x6E38'));
}

}  // namespace
}  // namespace quorvelle::win32
