#include <gtest/gtest.h>

#include <string>

#include "settings/LockSettings.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

const std::wstring kSmiley = L"\xD83D\xDE00";  // U+1F600: a surrogate pair

TEST(CutUtf16, CutsAtTheLimitButNeverInsideASurrogatePair) {
    const struct {
        std::wstring text;
        std::size_t maxUnits;
        std::wstring cut;
    } cases[] = {
        {L"", 0, L""},
        {L"abc", 0, L""},
        {L"abc", 3, L"abc"},
        {L"abc", 5, L"abc"},
        {L"abcd", 3, L"abc"},
        {L"ab" + kSmiley, 3, L"ab"},  // the pair's first unit would end the cut
        {L"ab" + kSmiley, 4, L"ab" + kSmiley},
        {L"a" + kSmiley + L"b", 3, L"a" + kSmiley},
        {kSmiley, 1, L""},
        // The lock label's title: at most 254 units.
        {std::wstring(253, L'a') + kSmiley, 254, std::wstring(253, L'a')},
        {std::wstring(252, L'a') + kSmiley + L"b", 254, std::wstring(252, L'a') + kSmiley},
        {std::wstring(254, L'\x4E2D') + L"x", 254, std::wstring(254, L'\x4E2D')},
        // The tray tip: at most 63 units.
        {std::wstring(62, L'x') + kSmiley, 63, std::wstring(62, L'x')},
        {std::wstring(61, L'x') + kSmiley + kSmiley, 63, std::wstring(61, L'x') + kSmiley},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutUtf16(c.text, c.maxUnits), c.cut) << "length " << c.text.size() << ", cut at " << c.maxUnits;
    }
}

TEST(TextCodec, WidensAndNarrowsUtf8) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"Quorvelle v0.2", L"Quorvelle v0.2"},
        {"\xE5\xBD\x93\xE5\x89\x8D\xE9\x94\x81\xE5\xAE\x9A", L"\x5F53\x524D\x9501\x5B9A"},  // 当前锁定
        {"\xF0\x9F\x98\x80", kSmiley},
        {"a&&b\tc", L"a&&b\tc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Widen(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Narrow(c.wide), c.utf8) << c.utf8;
    }
    // What is not text in the other form becomes U+FFFD.
    EXPECT_EQ(Widen("a\xFF"), L"a\xFFFD");
    EXPECT_EQ(Narrow(L"a\xD83D"), "a\xEF\xBF\xBD");
}

// The settings file's code page is the system's; the tests run once under
// each of the two that matter here (Western and Simplified Chinese).
TEST(TextCodec, ConvertsToAndFromTheAnsiCodePage) {
    const struct {
        UINT codePage;
        std::string utf8;
        std::string ansi;
        bool roundTrip;  // false: the code page lacks the text
    } cases[] = {
        {1252, "Shift+Ctrl+Q", "Shift+Ctrl+Q", true},
        {1252, "\xC3\xA9", "\xE9", true},    // é
        {1252, "\xE4\xB8\xAD", "?", false},  // 中
        {1252, "\xF0\x9F\x98\x80", "??", false},
        {936, "Shift+Ctrl+Q", "Shift+Ctrl+Q", true},
        {936, "\xE5\xAE\x8B\xE4\xBD\x93", "\xCB\xCE\xCC\xE5", true},  // 宋体
        {936, "\xC3\xA9", "\xA8\xA6", true},
        {936, "\xD7\x90", "?", false},  // א
    };
    const UINT codePage = GetACP();
    bool any = false;
    for (const auto& c : cases) {
        if (c.codePage != codePage) continue;
        any = true;
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
        if (c.roundTrip) {
            EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.utf8;
        }
    }
    if (!any) GTEST_SKIP() << "no cases for code page " << codePage;
    EXPECT_EQ(Utf8ToAnsi(""), "");
    EXPECT_EQ(AnsiToUtf8(""), "");
}

// The settings file under the system's code page: a program name it cannot
// hold is refused (never written as "??.exe"), and a UTF-8 key (a file
// Notepad saved as UTF-8) names its program under both readings.
TEST(TextCodec, TheSettingsFileListsOnlyNamesItsCodePageHolds) {
    const std::string game = "\xE6\xB8\xB8\xE6\x88\x8F.exe";    // 游戏.exe
    const std::string korean = "\xEA\xB2\x8C\xEC\x9E\x84.exe";  // 게임.exe
    const struct {
        UINT codePage;
        std::string program;
        bool holds;
    } cases[] = {
        {1252, game, false},
        {1252, "\xC3\xA9.exe", true},
        {936, game, true},
        {936, korean, false},
    };
    const UINT codePage = GetACP();
    bool any = false;
    AnsiFileCodec codec;
    for (const auto& c : cases) {
        if (c.codePage != codePage) continue;
        any = true;
        SCOPED_TRACE(c.program);
        EXPECT_EQ(codec.ToFileExactly(c.program).has_value(), c.holds);
        IniDocument document = IniDocument::Parse("[AutoLock]\r\nold.exe=Client\r\n; \xA9\r\n");  // not ASCII alone
        EXPECT_EQ(CanListProgram(document, codec, c.program), c.holds);
        SettingsRead read;
        ReadLockSettings(document, codec, read);
        Settings now = read.Values;
        now.AutoLock.push_back({c.program, ClipMode::Client});
        WriteLockSettings(document, codec, read, now);
        EXPECT_EQ(document.Serialize().find('?'), std::string::npos);
        SettingsRead back;
        ReadLockSettings(document, codec, back);
        EXPECT_EQ(back.Values.AutoLock.size(), c.holds ? 2u : 1u);
    }
    if (!any) GTEST_SKIP() << "no cases for code page " << codePage;
    SettingsRead utf8;
    ReadLockSettings(IniDocument::Parse("[AutoLock]\r\n" + game + "=Monitor\r\n"), codec, utf8);
    // The code page's reading (mojibake in both) and the UTF-8 one.
    ASSERT_EQ(utf8.Values.AutoLock.size(), 2u);
    EXPECT_NE(utf8.Values.AutoLock.front().Name, game);
    EXPECT_EQ(utf8.Values.AutoLock.back(), (AutoLockProgram{game, ClipMode::Monitor}));
}

}  // namespace
}  // namespace quorvelle::win32
