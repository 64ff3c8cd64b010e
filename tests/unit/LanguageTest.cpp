// The interface's language: which one a setting and the system's locale
// give, the table of texts in both, and the two settings values that came
// with it (the language chosen and the key held to free the cursor).
#include <gtest/gtest.h>

#include <string>

#include "form/MainForm.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "tests/support/AsciiKeyNames.h"
#include "tests/unit/Fakes.h"
#include "text/Language.h"
#include "text/Texts.h"
#include "tray/TrayIcon.h"

namespace quorvelle {
namespace {

// The setting must be exactly two letters, with case ignored. Nothing is trimmed or cut to a
// prefix, so " en", "english" and "zh_CN" all give nullopt, as the empty value does. A locale name
// is therefore not a valid setting, though LanguageOfLocale takes the same "zh_CN.UTF-8" form as
// Chinese.
TEST(Language, TheSettingNamesALanguageInAnyCaseAndNothingElse) {
    const struct {
        const char* Value;
        std::optional<Language> Read;
    } cases[] = {
        {"zh", Language::Chinese}, {"ZH", Language::Chinese}, {"en", Language::English},
        {"En", Language::English}, {"", std::nullopt},        {"fr", std::nullopt},
        {"zh_CN", std::nullopt},   {"english", std::nullopt}, {" en", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLanguage(c.Value), c.Read) << c.Value;
    }
    // EXPECT_STREQ compares the characters, where EXPECT_EQ on C strings would compare addresses.
    // The names are the lower-case forms that ParseLanguage accepts, so a written setting reads
    // back as the same language.
    EXPECT_STREQ(LanguageName(Language::Chinese), "zh");
    EXPECT_STREQ(LanguageName(Language::English), "en");
}

// The letters "zh" count in any case, but only when the name ends there or a separator follows:
// "zh", "zh_HK" and "zh-Hant-TW" are Chinese, while "zhx" is not. The encoding and the modifier
// after it change nothing. The long form beginning with "Chinese" is how Windows names such a
// locale, so matching "zh" alone would miss it.
TEST(Language, AnyChineseLocaleIsChineseAndEveryOtherEnglish) {
    const struct {
        const char* Locale;
        Language Gives;
    } cases[] = {
        {"zh_CN.UTF-8", Language::Chinese},
        {"zh_TW.Big5", Language::Chinese},
        {"zh_HK", Language::Chinese},
        {"zh", Language::Chinese},
        {"ZH_cn", Language::Chinese},
        {"zh-Hant-TW", Language::Chinese},
        {"zh_SG.GB2312@stroke", Language::Chinese},
        {"Chinese (Simplified)_China.936", Language::Chinese},
        {"en_US.UTF-8", Language::English},
        {"C", Language::English},
        {"C.UTF-8", Language::English},
        {"POSIX", Language::English},
        {"", Language::English},
        {"fr_FR", Language::English},
        {"zu_ZA", Language::English},  // a language code that starts like Chinese's
        {"zhx", Language::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.Locale), c.Gives) << c.Locale;
    }
}

// The first value that isn't empty decides alone, even when it isn't Chinese. With "", "en_GB" and
// "zh_CN" the first is passed over, "en_GB" gives English and the last is never consulted. An
// empty string counts as unset, and three of them give English.
TEST(Language, LcAllThenLcMessagesThenLangDecide) {
    const struct {
        const char* LcAll;
        const char* LcMessages;
        const char* Lang;
        Language Gives;
    } cases[] = {
        {"", "", "zh_CN.UTF-8", Language::Chinese},
        {"", "zh_CN.UTF-8", "en_US.UTF-8", Language::Chinese},
        {"C.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", Language::English},  // LC_ALL over every other
        {"zh_TW", "en_US", "en_US", Language::Chinese},
        {"", "en_GB", "zh_CN", Language::English},
        {"", "", "", Language::English},
    };
    for (const auto& c : cases) {
        // The bars keep the three values apart in a failure message, so an empty one still shows
        // its place.
        EXPECT_EQ(LanguageOfEnvironment(c.LcAll, c.LcMessages, c.Lang), c.Gives)
            << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
    }
}

// Of the four combinations only Chinese without a face changes. English ignores the flag, so a
// missing face never alters an English choice.
TEST(Language, ChineseWithNoFaceForItIsShownInEnglish) {
    EXPECT_EQ(ShowableLanguage(Language::Chinese, true), Language::Chinese);
    EXPECT_EQ(ShowableLanguage(Language::Chinese, false), Language::English);
    EXPECT_EQ(ShowableLanguage(Language::English, false), Language::English);
    EXPECT_EQ(ShowableLanguage(Language::English, true), Language::English);
}

// The primary language is the low ten bits and the sublanguage sits above them. 0x0c04 & 0x3ff is
// 0x004, which is Chinese, whatever the upper bits hold. 0x0444 & 0x3ff is 0x044, which a narrower
// mask such as 0x3f would wrongly turn into 0x04.
TEST(Language, AWindowsLanguageIdIsChineseByItsPrimaryLanguage) {
    const struct {
        std::uint16_t LangId;
        Language Gives;
    } cases[] = {
        {0x0804, Language::Chinese},                               // Simplified, PRC
        {0x0404, Language::Chinese},                               // Traditional, Taiwan
        {0x0c04, Language::Chinese},                               // Hong Kong
        {0x1004, Language::Chinese},                               // Singapore
        {0x7c04, Language::Chinese},                               // Traditional, neutral
        {0x0409, Language::English}, {0x0411, Language::English},  // Japanese
        {0x0412, Language::English},                               // Korean
        {0x0000, Language::English}, {0x1404, Language::Chinese},  // Macao: any sublanguage of Chinese
        {0x0444, Language::English},  // Tatar, 0x44: only the low ten bits are the language
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOfLangId(c.LangId), c.Gives) << std::hex << c.LangId;
    }
}

// The system's language is used only when the setting is nullopt, which is also what ParseLanguage
// gives for an empty or unknown value.
TEST(Language, TheSettingWinsOverTheSystem) {
    EXPECT_EQ(ChooseLanguage(Language::English, Language::Chinese), Language::English);
    EXPECT_EQ(ChooseLanguage(Language::Chinese, Language::English), Language::Chinese);
    EXPECT_EQ(ChooseLanguage(std::nullopt, Language::English), Language::English);
    EXPECT_EQ(ChooseLanguage(std::nullopt, Language::Chinese), Language::Chinese);
}

TEST(Texts, EveryIdHasBothLanguagesAndTheChineseColumnIsTodaysTexts) {
    // Counting starts at 1, so row 0 is not examined. The cast from index to TextId relies on the
    // ids being consecutive, and the check on kTexts[i].id catches a row that was added, dropped
    // or moved without its id.
    for (std::size_t i = 1; i < kTextCount; ++i) {
        SCOPED_TRACE(i);
        const TextId id = static_cast<TextId>(i);
        EXPECT_EQ(kTexts[i].id, id);  // a row per id, in order
        EXPECT_NE(TextOf(id, Language::Chinese), "");
        EXPECT_NE(TextOf(id, Language::English), "");
    }
    // A wording changed in the text table must be changed here too. A null English entry skips
    // that comparison: the loop above still demands some text for it, and Intro gets its own
    // checks below. The English suffix begins with a space because it is joined to a name, while
    // the Chinese one needs none. The menu entries that name the languages are the same in both
    // columns.
    const struct {
        TextId Id;
        const char* Chinese;
        const char* English;
    } rows[] = {
        {TextId::ShowKeyLabel, "呼出本窗口快捷键:", "Show window key:"},
        {TextId::LockKeyLabel, "锁定/解锁快键键:", "Lock/unlock key:"},
        {TextId::FreeKeyLabel, "按住放开光标:", "Hold to free:"},
        {TextId::LockedWindowLabel, "当前锁定窗口:", "Locked window:"},
        {TextId::TitleHeightLabel, "标题栏高度:", "Title bar height:"},
        {TextId::BorderWidthLabel, "边框宽度:", "Border width:"},
        {TextId::SettingsButton, "设置", "Settings"},
        {TextId::ExitButton, "退出", "Exit"},
        {TextId::NoLockedWindow, "无", "None"},
        {TextId::AlreadyRunningSuffix, "已经在运行！", " is already running!"},
        {TextId::Intro,
         "　　你是不是在用窗口玩Diablo "
         "II？你有没有感觉到经常不小时点到窗口外面去，而使D2窗口最小化？现在好了，只要你按下“CTRL＋L”。",
         nullptr},
        {TextId::InsetsTooLarge, "边框设置过大，无法锁定此窗口。", nullptr},
        {TextId::MenuShowForm, "呼出", "Show"},
        {TextId::MenuClipTo, "锁定范围", "Lock to"},
        {TextId::MenuClipWindow, "窗口", "Window"},
        {TextId::MenuClipClient, "客户区", "Client area"},
        {TextId::MenuClipMonitor, "显示器", "Monitor"},
        {TextId::MenuAutoLockProgram, "自动锁定此程序", "Lock this program automatically"},
        {TextId::MenuAutostart, "开机启动", "Start at login"},
        {TextId::MenuLanguage, "语言 Language", "语言 Language"},
        {TextId::MenuChinese, "中文", "中文"},
        {TextId::MenuEnglish, "English", "English"},
        {TextId::MenuExit, "退出", "Exit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Chinese);
        EXPECT_EQ(Text(row.Id, Language::Chinese), row.Chinese);
        if (row.English) {
            EXPECT_EQ(Text(row.Id, Language::English), row.English);
        }
    }
    // The memo in plain English, ASCII only, naming the key as the Chinese does.
    const std::string intro = Text(TextId::Intro, Language::English);
    EXPECT_NE(intro.find("CTRL+L"), std::string::npos);
    // The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be -28 there, and
    // would pass as less than 0x80.
    EXPECT_TRUE(std::all_of(intro.begin(), intro.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

// The keys keep the order given. Chinese puts "、" between them and has one sentence for any of
// these counts. English changes its wording with the number: one key takes "key" and "it", two are
// joined by "and", and three become "Ctrl+Q, Ctrl+L and F8", with no comma before "and".
TEST(Texts, TheRefusedKeysNoticeNamesEveryKeyInEitherLanguage) {
    const struct {
        std::vector<std::string> Keys;
        Language In;
        const char* Notice;
    } cases[] = {
        {{"Ctrl+L"}, Language::Chinese, "快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"},
        {{"Ctrl+Q", "Ctrl+L"}, Language::Chinese, "快捷键 Ctrl+Q、Ctrl+L 无法注册，可能已被其他程序占用。"},
        {{"Ctrl+Q", "Ctrl+L", "F8"}, Language::Chinese, "快捷键 Ctrl+Q、Ctrl+L、F8 无法注册，可能已被其他程序占用。"},
        {{"Ctrl+L"}, Language::English, "The hot key Ctrl+L could not be registered; another program may be using it."},
        {{"Ctrl+Q", "Ctrl+L"},
         Language::English,
         "The hot keys Ctrl+Q and Ctrl+L could not be registered; another program may be using them."},
        {{"Ctrl+Q", "Ctrl+L", "F8"},
         Language::English,
         "The hot keys Ctrl+Q, Ctrl+L and F8 could not be registered; another program may be using them."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusedKeysText(c.Keys, c.In), c.Notice);
    }
}

TEST(Texts, TheTipSaysLockedInTheLanguageShownAndChangesAtOnce) {
    // Without a language argument the tip comes out in Chinese.
    EXPECT_EQ(LockedTip("Quorvelle", "Diablo II"), "Quorvelle - 已锁定: Diablo II");
    EXPECT_EQ(LockedTip("Quorvelle", "Diablo II", Language::English), "Quorvelle - locked: Diablo II");
    test::CallLog log;
    // The fake writes its calls into log, and the icon works through the fake, so the three are
    // declared in this order and destroyed in reverse.
    test::FakeTray os{log};
    TrayIcon icon(os);
    icon.Show("Quorvelle");
    icon.SetLanguage(Language::English);  // not locked: the tip is the name alone, nothing to change
    // The language set while unlocked is remembered and shapes the tip made now.
    icon.ShowLocked("Game");
    EXPECT_EQ(icon.Tip(), "Quorvelle - locked: Game");
    // Emptying the log leaves only what the next language change causes, so the last check proves
    // exactly one call to the tray, carrying the new tip. The icon must therefore keep the locked
    // window's title, since SetLanguage isn't given it.
    log.clear();
    icon.SetLanguage(Language::Chinese);
    EXPECT_EQ(icon.Tip(), "Quorvelle - 已锁定: Game");
    EXPECT_EQ(log, (test::CallLog{"ShowLockedIcon(Quorvelle - 已锁定: Game)"}));
}

// The free key and the language as the file holds them, read and written
// back with the other values.
TEST(FreeKeyAndLanguageSettings, ReadLikeTheOtherKeysAndAnUnknownLanguageAsNone) {
    test::AsciiKeyNames names;
    Utf8FileCodec codec;
    // Section and key names match in any case, and spaces around "=" and either kind of quotes are
    // dropped. In a key code the low byte is the key, 0x4000 is Ctrl and 0x8000 is Alt, so
    // alt+ctrl+f is 0x8000 + 0x4000 + 0x46 = 0xC046, and "^F8" is 0x4000 + 0x77. No key is 0.
    // Unread tells an empty value from one that names no key, as only the latter keeps its text.
    // The Language member here is a string, not the enum, and comes back in lower case.
    const struct {
        const char* File;
        HotKeyCode FreeKey;
        std::optional<std::string> Language;
        std::string Unread;
    } cases[] = {
        {"", 0, std::nullopt, ""},
        {"[HotKey]\r\nFreeKey=\r\n", 0, std::nullopt, ""},
        {"[hotkey]\r\nfreekey = alt+ctrl+f\r\n[Option]\r\nLanguage=en\r\n", 0xC046, "en", ""},
        {"[HotKey]\r\nFreeKey=\"^F8\"\r\n[option]\r\nlanguage='ZH'\r\n", 0x4077, "zh", ""},
        {"[Option]\r\nLanguage=fr\r\n", 0, std::nullopt, ""},
        {"[Option]\r\nLanguage=\r\n", 0, std::nullopt, ""},
        {"[HotKey]\r\nFreeKey=Nonsense+Q\r\n", 0, std::nullopt, "Nonsense+Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const SettingsRead read = ReadSettings(IniDocument::Parse(c.File), Settings{}, names, codec);
        EXPECT_EQ(read.Values.FreeKey, c.FreeKey);
        EXPECT_EQ(read.Values.Language, c.Language);
        EXPECT_EQ(read.UnreadFreeKey, c.Unread);
    }
}

// A file with the four other values as this program writes them, and more
// lines in its two sections.
std::string WithTheOtherValues(const std::string& hotKeyLines, const std::string& optionLines) {
    // Extra lines land at the end of their section. Each must carry its own "\r\n", or the next
    // section's header would run on from it.
    return "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n" + hotKeyLines +
           "[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n" + optionLines;
}

// The two values are treated differently when unchanged. A key that was read is rewritten in its
// standard form, so "ctrl+f" becomes "Ctrl+F" though the name "freekey" keeps its spelling, while
// a language line that already means the choice keeps even its quotes. A key of 0 adds no line,
// and leaves an empty or unreadable one alone. Starting from an empty file, the four other values
// are written along with the language.
TEST(FreeKeyAndLanguageSettings, WrittenOnlyOnceTheyMatterAndEveryOtherByteKept) {
    test::AsciiKeyNames names;
    Utf8FileCodec codec;
    const auto with = WithTheOtherValues;
    const struct {
        const char* Name;
        std::string File;
        HotKeyCode FreeKey;
        const char* Language;  // chosen now; none when null
        std::string Written;
    } cases[] = {
        {"neither: a file without them stays", with("", ""), 0, nullptr, with("", "")},
        {"a key read is written back in the text form", with("freekey=ctrl+f\r\n", ""), 0x4046, nullptr,
         with("freekey=Ctrl+F\r\n", "")},
        {"an empty key read stays empty", with("FreeKey=\r\n", ""), 0, nullptr, with("FreeKey=\r\n", "")},
        {"a key that names none stays", with("FreeKey=Nonsense+Q\r\n", ""), 0, nullptr,
         with("FreeKey=Nonsense+Q\r\n", "")},
        {"a key chosen is added", with("", ""), 0x0077, nullptr, with("FreeKey=F8\r\n", "")},
        {"the language chosen is written", "", 0, "en", with("", "Language=en\r\n")},
        {"an unknown language stays unless the user chose one", with("", "Language=Klingon\r\n"), 0, nullptr,
         with("", "Language=Klingon\r\n")},
        {"an unknown language is replaced by the choice", with("", "Language=Klingon\r\n"), 0, "zh",
         with("", "Language=zh\r\n")},
        {"the same language chosen again leaves its line", with("", "language = 'EN'\r\n"), 0, "en",
         with("", "language = 'EN'\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        IniDocument document = IniDocument::Parse(c.File);
        const SettingsRead read = ReadSettings(document, Settings{}, names, codec);
        // Starting from the values read keeps the other settings unchanged, so any difference in
        // the output comes from the two fields set next.
        Settings now = read.Values;
        now.FreeKey = c.FreeKey;
        // A null pointer has to become nullopt here, because building a std::string from null is
        // undefined.
        now.Language = c.Language ? std::optional<std::string>(c.Language) : std::nullopt;
        // Both the values read and the values now are passed. With "Klingon" in the file,
        // read.Values.Language is already empty, so an empty choice leaves the line and "zh"
        // replaces it.
        WriteSettings(document, names, codec, read, now);
        // The whole text is compared, so line order, line ends and quoting count as well as the
        // values.
        EXPECT_EQ(document.Serialize(), c.Written);
    }
}

}  // namespace
}  // namespace quorvelle
