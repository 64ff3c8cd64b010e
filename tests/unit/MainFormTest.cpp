#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "Fakes.h"
#include "app/MainForm.h"
#include "settings/FileReplace.h"
#include "support/TestFiles.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

using test::FileBytes;
using test::PutFile;

class MainFormTest : public ::testing::Test {
protected:
    test::CallLog log;
    test::FakeLockOs lockOs{log};
    test::FakeHotKeyOs hotKeyOs{log};
    test::FakeKeyNames names;
    test::FakeTray tray{log};
    test::FakeAutostart autostart{log};
    Utf8FileCodec codec;
    test::FakeControls controls{log};
    test::FakeApp app{log};
    test::TempDir temp{"quorvelle-form"};
    const fs::path& dir = temp.Path();
    fs::path ini = dir / kSettingsFileName;
    std::unique_ptr<MainForm> form;

    void SetUp() override {
        form = std::make_unique<MainForm>(
            controls, app, FormServices{lockOs, hotKeyOs, names, tray, autostart, codec, PathToUtf8(ini), "\r\n"});
        lockOs.Rects[0x100] = {100, 100, 900, 700};
    }
};

TEST_F(MainFormTest, CreateSetsTextsThenIconThenMinimizeHookThenSettingsThenKeys) {
    PutFile(ini, "[HotKey]\r\nShowKey=Ctrl+W\r\n[Option]\r\nBorderWidth=5\r\n");
    form->Create();
    EXPECT_EQ(controls.CaptionText, "Quorvelle");
    EXPECT_EQ(controls.Height, 215);
    EXPECT_EQ(controls.Title, "Quorvelle v0.2");
    EXPECT_EQ(controls.Intro, kIntroText);
    EXPECT_EQ(controls.Intro.substr(0, 6), "\xE3\x80\x80\xE3\x80\x80");  // two ideographic spaces
    EXPECT_EQ(controls.Author, "Author: Ombrelin");
    EXPECT_NE(controls.EMail.find("@example.org"), std::string::npos);

    // Settings are read before the keys are registered: the show key is the file's.
    EXPECT_EQ(controls.Show, 0x4057);
    EXPECT_EQ(controls.Lock, kDefaultLockKey);
    EXPECT_EQ(controls.TH, "20");
    EXPECT_EQ(controls.BW, "5");
    const test::CallLog expected = {
        "ShowIcon(Quorvelle)",  // the title, not the layout caption
        "SetOnMinimize",
        "Register(Show,16471)",
        "Register(Lock,16460)",
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(fs::exists(dir / ("." + std::string(kSettingsFileName))));  // reading writes nothing
}

TEST_F(MainFormTest, DestroyFreesTheCursorRemovesIconReleasesKeysThenWritesSettings) {
    form->Create();
    lockOs.Foreground = 0x100;
    form->ToggleLock();
    form->OnLockTick();
    log.clear();
    form->Destroy();
    EXPECT_EQ(log,
              (test::CallLog{"TimerOff", "ClipCursor(NULL)", "RemoveIcon", "Unregister(Show)", "Unregister(Lock)"}));
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_FALSE(form->ShowKeyRegistration().Held());
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n");
}

TEST_F(MainFormTest, ShowKeyUnregisteredByTheUserIsNotReleasedAgainAtExit) {
    form->Create();
    controls.Show = 0;
    form->OnShowKeyEdited();
    log.clear();
    form->Destroy();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("Unregister(", 0) == 0; }), 1);
    EXPECT_NE(FileBytes(ini).find("ShowKey=\r\n"), std::string::npos);  // the empty text is written
}

TEST_F(MainFormTest, FailedWriteAtExitShowsTheBoxAndStopsAtThatWrite) {
    const std::string before = "[hotkey]\r\nshowkey=Alt+F1\r\n";
    PutFile(ini, before);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    form->Guarded([&] { form->Destroy(); });
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "Unable to write to " + PathToUtf8(ini) + ".");
    EXPECT_TRUE(hotKeyOs.Registered.empty());  // the steps before the write all ran
    EXPECT_EQ(FileBytes(ini), before);
}

TEST_F(MainFormTest, SettingsButtonTogglesBetweenTheTwoHeights) {
    const std::pair<int, int> cases[] = {{215, 305}, {305, 215}, {216, 215}, {0, 215}, {400, 215}};
    for (auto [from, to] : cases) {
        controls.Height = from;
        form->ToggleSettingsArea();
        EXPECT_EQ(controls.Height, to) << from;
    }
}

TEST_F(MainFormTest, ShowMainWindowShowsRestoresThenBringsToFront) {
    form->ShowMainWindow();
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    log.clear();
    form->Create();
    log.clear();
    app.OnMinimize();  // the hooked minimize event
    EXPECT_EQ(log, test::CallLog{"HideAppWindow"});
}

TEST_F(MainFormTest, HotKeysDispatchBySlot) {
    form->Create();
    lockOs.Foreground = 0x100;
    log.clear();
    form->OnHotKey(HotKeySlot::Show);
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    log.clear();
    form->OnHotKey(HotKeySlot::Lock);
    EXPECT_EQ(form->Lock().LockedWindow(), 0x100u);
    EXPECT_EQ(log, (test::CallLog{"ClipCursor(103,123,897,697)", "TimerOn"}));
}

TEST_F(MainFormTest, TrayClicksOpenTheMenuOrShowTheWindow) {
    form->OnTrayClick(TrayClick::Right);
    EXPECT_EQ(log, (test::CallLog{"CursorPos", "AutostartEnabled", "PopupMenu(640,480)"}));
    EXPECT_EQ(tray.Menu, BuildTrayMenu(TrayMenuState{false}));
    log.clear();
    form->OnTrayClick(TrayClick::Left);
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    form->Exit();
    EXPECT_TRUE(controls.Closed);
}

TEST_F(MainFormTest, TheAutostartMarkIsWhatIsThereWhenTheMenuOpens) {
    const auto mark = [&] {
        form->OnTrayClick(TrayClick::Right);
        return tray.Menu.at(2).Checked;
    };
    EXPECT_FALSE(mark());
    autostart.Present = true;  // written by someone else meanwhile
    EXPECT_TRUE(mark());
    autostart.Present = false;
    EXPECT_FALSE(mark());
}

TEST_F(MainFormTest, ChosenMenuItemsRunTheirCommands) {
    form->OnTrayMenuItem(TrayMenuId::Exit);  // no menu opened yet: nothing was offered
    EXPECT_FALSE(controls.Closed);
    form->OnTrayClick(TrayClick::Right);
    log.clear();

    form->OnTrayMenuItem(TrayMenuId::ShowForm);
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));

    // The entry as it is when the item is chosen decides, whatever the mark showed.
    struct Case {
        bool PresentBefore;
        const char* Action;
    };
    for (const Case& c : {Case{false, "AutostartEnable"}, Case{true, "AutostartDisable"}}) {
        autostart.Present = c.PresentBefore;
        log.clear();
        form->OnTrayMenuItem(TrayMenuId::Autostart);
        EXPECT_EQ(log, (test::CallLog{"AutostartEnabled", c.Action}));
        EXPECT_EQ(autostart.Present, !c.PresentBefore);
    }

    log.clear();
    form->OnTrayMenuItem(TrayMenuId::None);
    form->OnTrayMenuItem(static_cast<TrayMenuId>(99));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(controls.Closed);
    form->OnTrayMenuItem(TrayMenuId::Exit);
    EXPECT_TRUE(controls.Closed);
}

TEST_F(MainFormTest, ControlCommandsLockUnlockToggleShowAndExit) {
    form->Create();
    lockOs.Foreground = 0x100;
    lockOs.Titles[0x100] = "Game";
    struct Case {
        bool LockedBefore;
        ControlCommand Command;
        bool LockedAfter;
        test::CallLog Calls;
    };
    const Case cases[] = {
        {false, ControlCommand::Lock, true, {"ClipCursor(103,123,897,697)", "TimerOn"}},
        {true, ControlCommand::Lock, true, {}},  // a lock in force stays as it is
        {true, ControlCommand::Unlock, false, {"TimerOff", "ClipCursor(NULL)"}},
        {false, ControlCommand::Unlock, false, {}},
        {false, ControlCommand::Toggle, true, {"ClipCursor(103,123,897,697)", "TimerOn"}},
        {true, ControlCommand::Toggle, false, {"TimerOff", "ClipCursor(NULL)"}},
        {false, ControlCommand::Show, false, {"ShowAppWindow", "Restore", "BringAppToFront"}},
        {true, ControlCommand::Show, true, {"ShowAppWindow", "Restore", "BringAppToFront"}},
    };
    for (const Case& c : cases) {
        if ((form->Lock().LockedWindow() != 0) != c.LockedBefore) form->ToggleLock();
        log.clear();
        form->OnControlCommand(c.Command);
        EXPECT_EQ(form->Lock().LockedWindow() != 0, c.LockedAfter) << CommandName(c.Command) << " " << c.LockedBefore;
        EXPECT_EQ(log, c.Calls) << CommandName(c.Command) << " " << c.LockedBefore;
    }
    EXPECT_EQ(controls.LockCaption, "Game");

    // Exit closes the form as the button does; the settings are written when
    // the form is destroyed after the loop.
    controls.BW = "7";
    form->OnControlCommand(ControlCommand::Exit);
    EXPECT_TRUE(controls.Closed);
    form->Destroy();
    EXPECT_NE(FileBytes(ini).find("BorderWidth=7\r\n"), std::string::npos);
}

TEST_F(MainFormTest, ANewNotificationAreaGetsTheIconAgainOnlyWhileItIsHeld) {
    form->OnTrayHostRestarted();  // before creation: no icon to restore
    EXPECT_TRUE(tray.Shown.empty());
    form->Create();
    form->OnTrayHostRestarted();
    EXPECT_EQ(tray.Shown, (std::vector<std::string>{"Quorvelle", "Quorvelle"}));
    form->Destroy();
    form->OnTrayHostRestarted();  // removed at exit: stays removed
    EXPECT_EQ(tray.Shown.size(), 2u);
}

TEST_F(MainFormTest, EditChangesRegisterNamedKeysAndReleaseOthers) {
    form->Create();
    struct Case {
        HotKeyCode Code;
        bool Registered;
    };
    const Case cases[] = {
        {0x4057, true},   // Ctrl+W replaces Ctrl+Q
        {0, false},       // cleared
        {0x4000, false},  // Ctrl alone: no named key
        {0xE0FF, false},  // modifiers with an unnamed key byte
        {0x8041, true},   // Alt+A
        {0x8041, true},   // the same again registers again
    };
    for (const auto& c : cases) {
        controls.Show = c.Code;
        form->OnShowKeyEdited();
        EXPECT_EQ(form->ShowKeyRegistration().Held(), c.Registered) << c.Code;
        if (c.Registered) {
            EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Show), c.Code);
        }
    }
    controls.Lock = 0;
    form->OnLockKeyEdited();
    EXPECT_FALSE(form->LockKeyRegistration().Held());
    controls.Lock = 0x404B;
    form->OnLockKeyEdited();
    EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Lock), 0x404B);
}

// The session's end runs the destruction before the message loop ends; the
// one after the loop then does nothing, and writes nothing again.
TEST_F(MainFormTest, DestroyRunsOnceAndSavesOnce) {
    form->Create();
    form->Destroy();
    PutFile(ini, "changed since");
    log.clear();
    form->Destroy();
    form->SaveSettings();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(FileBytes(ini), "changed since");
}

// With the display gone only the settings are written; what follows runs
// the rest of the sequence and no second write.
TEST_F(MainFormTest, SaveSettingsAloneThenDestroyWritesOnce) {
    form->Create();
    controls.Show = 0x4057;  // Ctrl+W
    form->SaveSettings();
    EXPECT_NE(FileBytes(ini).find("ShowKey=Ctrl+W\r\n"), std::string::npos);
    PutFile(ini, "changed since");
    form->Destroy();
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_EQ(FileBytes(ini), "changed since");
}

TEST_F(MainFormTest, TenThousandKeyChangesLeaveOnlyTheCurrentRegistration) {
    form->Create();
    for (int i = 0; i < 10000; ++i) {
        controls.Show = (i % 4 == 0) ? HotKeyCode{0} : static_cast<HotKeyCode>(0x4041 + i % 26);
        form->OnShowKeyEdited();
        controls.Lock = (i % 5 == 0) ? HotKeyCode{0x4000} : static_cast<HotKeyCode>(0x2070 + i % 12);
        form->OnLockKeyEdited();
    }
    form->Destroy();
    EXPECT_TRUE(hotKeyOs.Registered.empty());
}

TEST_F(MainFormTest, GuardedShowsTheMessageWithItsFullStopAndCarriesOn) {
    form->Create();
    controls.TH = "abc";
    lockOs.Foreground = 0x100;
    form->Guarded([&] { form->ToggleLock(); });
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "'abc' is not a valid integer value.");
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    EXPECT_TRUE(lockOs.Clips.empty());
    controls.TH = "20";
    form->Guarded([&] { form->ToggleLock(); });
    EXPECT_EQ(form->Lock().LockedWindow(), 0x100u);
    EXPECT_EQ(app.Boxes.size(), 1u);
}

}  // namespace
}  // namespace quorvelle
