// The main form with the key held to free the cursor and the interface's
// language: read from the settings at start, the key's press and release
// handed to the lock, the language switched from the tray menu at once and
// written at exit.
#include <gtest/gtest.h>

#include "core/Text.h"
#include "form/MainForm.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

using test::FileBytes;
using test::PutFile;

// The low byte is the letter's character code, 0x46 for F; kCtrlG further down differs from this
// only there.
constexpr HotKeyCode kCtrlF = 0x4046;
constexpr WindowId kGame = 0x100;
// The clip for the window that Start places at {100, 100, 900, 700}, with the default title height
// of 20 and border of 3: left 100 + 3, top 100 + 20 + 3, right 900 - 3, bottom 700 - 3. A change
// of either default changes these numbers.
const Rect kGameClip{103, 123, 897, 697};

// Runs a real MainForm over fake controls, tray, hot keys and lock. The log comes from the base
// class and so exists before the fakes built on it. The form is declared last so that it is
// destroyed first, while the fakes and the temporary directory it was given still exist.
class FreeKeyAndLanguageTest : public ::testing::Test, protected test::FormFakes {
protected:
    test::FakeControls controls{log};
    test::FakeApp app{log};
    test::TempDir temp{"quorvelle-lang"};
    fs::path ini = temp.Path() / kSettingsFileName;
    std::unique_ptr<MainForm> form;

    // An empty string writes no file, so the form then starts from whatever is already at the
    // path, or from none. A test may call this again for a second run, but calls Destroy on the
    // earlier form first, so that its settings are written before the new file is put in place.
    void Start(const std::string& file, Language system = Language::Chinese) {
        if (!file.empty()) PutFile(ini, file);
        FormServices services = Services(controls, PathToUtf8(ini));
        services.SystemLanguage = system;
        form = std::make_unique<MainForm>(controls, app, services);
        lockOs.Rects[kGame] = {100, 100, 900, 700};
        lockOs.Titles[kGame] = "Game";
        form->Create();
    }
    // The submenu of the two languages in the menu last opened.
    const TrayMenuItem& Languages() {
        // The submenu is found by an item it offers, not by its text or position. The result
        // refers into tray.Menu, so it should be used before the menu is opened again.
        for (const TrayMenuItem& item : tray.Menu) {
            if (item.Type == TrayMenuItem::Kind::Submenu && MenuOffers(item.Items, TrayMenuId::LanguageEnglish)) {
                return item;
            }
        }
        ADD_FAILURE() << "no language submenu";
        // Static, because a reference to it is returned. ADD_FAILURE does not stop the test, and
        // Items.at() on this empty item then throws instead of reading past the end.
        static const TrayMenuItem none{};
        return none;
    }
    std::string MenuText(std::size_t index) {
        // Opening the menu anew makes the text that of the language shown now; it also replaces
        // what tray.Menu held.
        form->OnTrayClick(TrayClick::Right);
        return tray.Menu.at(index).Text;
    }
};

TEST_F(FreeKeyAndLanguageTest, NoFreeKeyByDefaultRegistersNothingAndWritesNothing) {
    Start("");
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Free).Held());
    EXPECT_EQ(hotKeyOs.Registered.count(HotKeySlot::Free), 0u);
    form->Destroy();
    // The other settings are written with their defaults even though no file existed. FreeKey and
    // Language are left out, as neither was set or chosen.
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\n"
              "BorderWidth=3\r\n");
}

TEST_F(FreeKeyAndLanguageTest, TheFreeKeyHeldFreesTheLockedCursorAndLetGoClipsAgain) {
    // The file spells the key in small letters; it is read as the same key, and exit writes it
    // back as Ctrl+F.
    Start("[HotKey]\r\nFreeKey=ctrl+f\r\n");
    EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Free), kCtrlF);
    // With no lock the key does nothing.
    form->OnHotKey(HotKeySlot::Free);
    form->OnHotKeyReleased(HotKeySlot::Free);
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    // The lock key takes the window in front at that moment, so this has to be set before the key
    // is pressed.
    lockOs.Foreground = kGame;
    form->OnHotKey(HotKeySlot::Lock);
    EXPECT_EQ(lockOs.SystemClip, kGameClip);
    form->OnHotKey(HotKeySlot::Free);
    form->OnHotKey(HotKeySlot::Free);  // a repeat while held
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    // A tick during the hold must not put the clip back, or the cursor would be caught again with
    // the key still down.
    form->OnLockTick();
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    EXPECT_EQ(form->Lock().LockedWindow(), kGame);  // held free, still locked
    form->OnHotKeyReleased(HotKeySlot::Free);
    EXPECT_EQ(lockOs.SystemClip, kGameClip);
    // Other keys' releases mean nothing.
    form->OnHotKey(HotKeySlot::Free);
    // The lock key's release must not end the free key's hold, so the clip stays off.
    form->OnHotKeyReleased(HotKeySlot::Lock);
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    form->Destroy();
    EXPECT_EQ(hotKeyOs.Registered.count(HotKeySlot::Free), 0u);
    // FreeKey keeps its place at the head of the section, and the keys the file lacked are added
    // after it.
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nFreeKey=Ctrl+F\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\n"
              "TitleHeight=20\r\nBorderWidth=3\r\n");
}

TEST_F(FreeKeyAndLanguageTest, ARefusedFreeKeyIsNamedWithTheOthersInTheLanguageShown) {
    // Set before Start, since Create registers the keys. The file names no lock key, so the
    // default one is tried and refused along with Ctrl+F, and both end up in a single notice.
    hotKeyOs.HeldElsewhere = {kCtrlF, kDefaultLockKey};
    Start("[HotKey]\r\nFreeKey=Ctrl+F\r\n[Option]\r\nLanguage=en\r\n");
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Free).Refused());
    EXPECT_EQ(tray.Notices, (std::vector<std::string>{"The hot keys Ctrl+L and Ctrl+F could not be registered; "
                                                      "another program may be using them."}));
}

// Written while the program runs (an editor, another display's instance):
// a free key this run did not change stays as the file has it then.
TEST_F(FreeKeyAndLanguageTest, AFreeKeyWrittenWhileRunningIsKept) {
    Start("[HotKey]\r\nFreeKey=Ctrl+F\r\n");
    // Replaces the file behind the running form, which still has Ctrl+F. Writing its own value at
    // exit would lose Alt+G.
    PutFile(ini, "[HotKey]\r\nFreeKey=Alt+G\r\n");
    form->Destroy();
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nFreeKey=Alt+G\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\n"
              "TitleHeight=20\r\nBorderWidth=3\r\n");
}

// A free key that names no key is kept as it stands and said with the
// keys that could not be registered; a key chosen then replaces it.
TEST_F(FreeKeyAndLanguageTest, AnUnreadableFreeKeyIsKeptAndNamedInTheNotice) {
    // A name that is no key, a modifier with no key after it, and modifiers alone with spaces
    // around them.
    for (const std::string text : {"Foo", "Ctrl+", " shift+ctrl+ "}) {
        SCOPED_TRACE(text);
        // The fake tray outlives each form, so the last round's notice would otherwise be counted
        // again.
        tray.Notices.clear();
        const std::string original = "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\nFreeKey=" + text +
                                     "\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\nLanguage=en\r\n";
        Start(original);
        EXPECT_EQ(controls.Free, 0u);
        EXPECT_EQ(hotKeyOs.Registered.count(HotKeySlot::Free), 0u);
        // The notice shows the text trimmed, while the file must keep it to the byte: "
        // shift+ctrl+ " is named as "shift+ctrl+" but written back with its spaces.
        const std::string shown(Trim(text));
        EXPECT_EQ(tray.Notices, (std::vector<std::string>{"The hot key " + shown +
                                                          " could not be registered; another program may be using "
                                                          "it."}));
        form->Destroy();
        EXPECT_EQ(FileBytes(ini), original);
    }
    Start("[HotKey]\r\nFreeKey=Foo\r\n");
    // The fake edit has to hold the new key before OnKeyEdited, which has only the slot as its
    // argument and leaves the form to read the key from the controls.
    controls.Free = kCtrlF;
    form->OnKeyEdited(HotKeySlot::Free);
    form->Destroy();
    EXPECT_NE(FileBytes(ini).find("FreeKey=Ctrl+F\r\n"), std::string::npos) << FileBytes(ini);
}

TEST_F(FreeKeyAndLanguageTest, TheFreeKeySameAsTheLockKeyIsRefused) {
    // The file gives no lock key, so the lock has its default, Ctrl+L. The free key is the one
    // refused, and the notice names Ctrl+L once.
    Start("[HotKey]\r\nFreeKey=Ctrl+L\r\n");
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Free).Refused());
    EXPECT_EQ(tray.Notices, (std::vector<std::string>{"快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"}));
}

TEST_F(FreeKeyAndLanguageTest, TheSettingThenTheSystemChooseTheLanguage) {
    const struct {
        const char* File;
        Language System;
        Language Shown;
    } cases[] = {
        {"", Language::Chinese, Language::Chinese},
        {"", Language::English, Language::English},
        {"[Option]\r\nLanguage=en\r\n", Language::Chinese, Language::English},
        {"[Option]\r\nLanguage=ZH\r\n", Language::English, Language::Chinese},
        {"[Option]\r\nLanguage=de\r\n", Language::English, Language::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // The round before wrote its settings at exit, and Start with an empty string would leave
        // that file in place, so a case meant to run without a file would read it.
        fs::remove(ini);
        Start(c.File, c.System);
        EXPECT_EQ(form->ShownLanguage(), c.Shown);
        EXPECT_EQ(controls.Shown, c.Shown);
        EXPECT_EQ(controls.LockCaption, c.Shown == Language::Chinese ? "无" : "None");
        EXPECT_EQ(MenuText(0), c.Shown == Language::Chinese ? "呼出" : "Show");
        form->Destroy();
    }
}

TEST_F(FreeKeyAndLanguageTest, TheMenuSwitchesMenuAndTipAtOnceAndTheChoiceIsWrittenAtExit) {
    const std::string original = "[Option]\r\nLanguage=Klingon\r\n";
    Start(original, Language::Chinese);
    lockOs.Foreground = kGame;
    // Locked first, so that the tip carries both a translated part and the window's title, which
    // has to stay as it is.
    form->ToggleLock();
    EXPECT_EQ(form->Tray().Tip(), "Quorvelle - 已锁定: Game");
    form->OnTrayClick(TrayClick::Right);
    const TrayMenuItem& languages = Languages();
    ASSERT_EQ(languages.Text, "语言 Language");
    EXPECT_TRUE(languages.Items.at(0).Checked);  // 中文
    // Cleared so that the log holds just what the switch itself calls.
    log.clear();
    form->OnTrayMenuItem(TrayMenuId::LanguageEnglish);
    EXPECT_EQ(log, (test::CallLog{"ShowLockedIcon(Quorvelle - locked: Game)"}));
    EXPECT_EQ(MenuText(0), "Show");
    EXPECT_TRUE(Languages().Items.at(1).Checked);
    // The window follows at once: its labels, the memo, and the caption
    // while no lock is in force.
    EXPECT_EQ(controls.Shown, Language::English);
    EXPECT_EQ(controls.Intro.substr(0, 7), "Playing");
    // During a lock the caption is the window's title, which no language changes; the word for no
    // lock appears once the lock is off.
    EXPECT_EQ(controls.LockCaption, "Game");
    form->ToggleLock();
    EXPECT_EQ(controls.LockCaption, "None");
    form->OnTrayClick(TrayClick::Right);
    form->OnTrayMenuItem(TrayMenuId::LanguageChinese);
    EXPECT_EQ(controls.Shown, Language::Chinese);
    EXPECT_EQ(controls.LockCaption, "无");
    EXPECT_EQ(controls.Intro.substr(0, 6), "\xE3\x80\x80\xE3\x80\x80");
    form->OnTrayClick(TrayClick::Right);
    form->OnTrayMenuItem(TrayMenuId::LanguageEnglish);
    form->Destroy();
    // Here a language was chosen from the menu, so the unknown value is replaced where it stood.
    // The last of the three choices is the one written.
    EXPECT_EQ(FileBytes(ini),
              "[Option]\r\nLanguage=en\r\nTitleHeight=20\r\nBorderWidth=3\r\n[HotKey]\r\n"
              "ShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n");
}

TEST_F(FreeKeyAndLanguageTest, AnUnknownLanguageNobodyChoseStaysInTheFile) {
    const std::string original =
        "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\n"
        "BorderWidth=3\r\nLanguage=Klingon\r\n";
    // The unknown value leaves the choice to the system's language, yet showing English is not
    // choosing it, so exit must not write it over Klingon.
    Start(original, Language::English);
    EXPECT_EQ(form->ShownLanguage(), Language::English);
    form->Destroy();
    EXPECT_EQ(FileBytes(ini), original);
}

TEST_F(FreeKeyAndLanguageTest, TheFreeKeyEditShowsTheSettingAndAKeyTypedInItIsTheFreeKey) {
    Start("[HotKey]\r\nFreeKey=Ctrl+F\r\n");
    EXPECT_EQ(controls.Free, kCtrlF);
    // Typed: Ctrl+G replaces Ctrl+F, and holding it frees the locked cursor.
    constexpr HotKeyCode kCtrlG = 0x4047;
    controls.Free = kCtrlG;
    form->OnKeyEdited(HotKeySlot::Free);
    EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Free), kCtrlG);
    lockOs.Foreground = kGame;
    form->OnHotKey(HotKeySlot::Lock);
    form->OnHotKey(HotKeySlot::Free);
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    form->OnHotKeyReleased(HotKeySlot::Free);
    EXPECT_EQ(lockOs.SystemClip, kGameClip);
    // Seen again without a change notice: nothing registered twice.
    const std::size_t calls = log.size();
    // The edit still holds the key already in use, so the form must find no difference; a second
    // registration would show as a longer log.
    form->OnKeyMayHaveChanged(HotKeySlot::Free);
    EXPECT_EQ(log.size(), calls);
    form->Destroy();
    EXPECT_NE(FileBytes(ini).find("FreeKey=Ctrl+G\r\n"), std::string::npos) << FileBytes(ini);
}

TEST_F(FreeKeyAndLanguageTest, AFreeKeyTypedInTheEmptyEditIsRegisteredAndWritten) {
    Start("");
    EXPECT_EQ(controls.Free, 0u);
    controls.Free = kCtrlF;
    form->OnKeyMayHaveChanged(HotKeySlot::Free);  // Wine's edit may send no change notice
    EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Free), kCtrlF);
    form->Destroy();
    // With no FreeKey line to keep in place, the new one goes after the other two keys.
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\nFreeKey=Ctrl+F\r\n[Option]\r\n"
              "TitleHeight=20\r\nBorderWidth=3\r\n");
}

TEST_F(FreeKeyAndLanguageTest, ClearingTheFreeKeyWhileHeldClipsAgainAndUnregistersIt) {
    Start("[HotKey]\r\nFreeKey=Ctrl+F\r\n");
    lockOs.Foreground = kGame;
    form->OnHotKey(HotKeySlot::Lock);
    form->OnHotKey(HotKeySlot::Free);
    EXPECT_EQ(lockOs.SystemClip, std::nullopt);
    // Zero is the empty edit, no key. It comes in the middle of a hold, so the form has to end
    // that hold itself.
    controls.Free = 0;
    form->OnKeyEdited(HotKeySlot::Free);
    // The release of a key no longer registered would never come.
    EXPECT_EQ(lockOs.SystemClip, kGameClip);
    EXPECT_EQ(hotKeyOs.Registered.count(HotKeySlot::Free), 0u);
}

TEST_F(FreeKeyAndLanguageTest, AFreeKeyTypedThatIsTakenGetsTheRefusedKeyNotice) {
    Start("");
    // The lock already has this key, so the clash appears while the program runs, not at the
    // start, and must be told in the same words.
    controls.Free = kDefaultLockKey;
    form->OnKeyEdited(HotKeySlot::Free);
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Free).Refused());
    EXPECT_EQ(tray.Notices, (std::vector<std::string>{"快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"}));
}

}  // namespace
}  // namespace quorvelle
