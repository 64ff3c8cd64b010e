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
    Utf8FileCodec codec;
    test::FakeControls controls{log};
    test::FakeApp app{log};
    test::TempDir temp{"quorvelle-form"};
    const fs::path& dir = temp.Path();
    fs::path ini = dir / kSettingsFileName;
    std::unique_ptr<TfrmMain> form;

    void SetUp() override {
        form = std::make_unique<TfrmMain>(controls, app,
                                          FormServices{lockOs, hotKeyOs, names, tray, codec, PathToUtf8(ini), "\r\n"});
        lockOs.Rects[0x100] = {100, 100, 900, 700};
    }
    std::string Id(const HotKeyRegistration& r) { return std::to_string(r.AtomValue()); }
};

TEST_F(MainFormTest, CreateSetsTextsThenIconThenMinimizeHookThenSettingsThenKeys) {
    PutFile(ini, "[HotKey]\r\nShowKey=Ctrl+W\r\n[Option]\r\nBorderWidth=5\r\n");
    form->FormCreate();
    EXPECT_EQ(controls.CaptionText, "Quorvelle");
    EXPECT_EQ(controls.Height, 215);
    EXPECT_EQ(controls.Title, "Quorvelle v0.2");
    EXPECT_EQ(controls.Intro, kIntroText);
    EXPECT_EQ(controls.Intro.substr(0, 6), "\xE3\x80\x80\xE3\x80\x80");  // two ideographic spaces
    EXPECT_EQ(controls.Author, "Author: Ombrelin");
    EXPECT_NE(controls.EMail.find("@example.org"), std::string::npos);

    ASSERT_EQ(tray.Added.size(), 1u);
    EXPECT_STREQ(tray.Added[0].szTip, "Quorvelle");  // the title, not the layout caption
    EXPECT_EQ(tray.Added[0].hWnd, 0x1234u);
    EXPECT_EQ(tray.Added[0].hIcon, 0x77u);

    // Settings are read before the keys are registered: the show key is the file's.
    EXPECT_EQ(controls.Show, 0x4057);
    EXPECT_EQ(controls.Lock, kDefaultLockKey);
    EXPECT_EQ(controls.TH, "20");
    EXPECT_EQ(controls.BW, "5");
    const test::CallLog expected = {
        "AddIcon",
        "SetOnMinimize",
        "GlobalFindAtom(ShowKey)",
        "GlobalAddAtom(ShowKey)",
        "RegisterHotKey(" + Id(form->ShowKeyReg()) + ",2,87)",
        "GlobalFindAtom(LockKey)",
        "GlobalAddAtom(LockKey)",
        "RegisterHotKey(" + Id(form->LockKeyReg()) + ",2,76)",
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(fs::exists(dir / ("." + std::string(kSettingsFileName))));  // reading writes nothing
}

TEST_F(MainFormTest, DestroyFreesTheCursorRemovesIconReleasesKeysThenWritesSettings) {
    form->FormCreate();
    lockOs.Foreground = 0x100;
    form->ToggleLock();
    form->Timer1Timer();
    log.clear();
    form->FormDestroy();
    const std::string show = Id(form->ShowKeyReg()), lock = Id(form->LockKeyReg());
    EXPECT_EQ(show, "0");
    EXPECT_EQ(lock, "0");
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "TimerOff");
    EXPECT_EQ(log[1], "ClipCursor(0,0,1024,768)");
    EXPECT_EQ(log[2], "DeleteIcon");
    EXPECT_EQ(log[3].rfind("UnregisterHotKey(", 0), 0u);
    EXPECT_EQ(log[4].rfind("GlobalDeleteAtom(", 0), 0u);
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_TRUE(hotKeyOs.Atoms.empty());
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n");
}

TEST_F(MainFormTest, ShowKeyUnregisteredByTheUserIsNotReleasedAgainAtExit) {
    form->FormCreate();
    controls.Show = 0;
    form->hkShowChange();
    log.clear();
    form->FormDestroy();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("UnregisterHotKey", 0) == 0; }),
        1);
    EXPECT_NE(FileBytes(ini).find("ShowKey=\r\n"), std::string::npos);  // the empty text is written
}

TEST_F(MainFormTest, FailedWriteAtExitShowsTheBoxAndStopsAtThatWrite) {
    const std::string before = "[hotkey]\r\nshowkey=Alt+F1\r\n";
    PutFile(ini, before);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->FormCreate();
    form->Guarded([&] { form->FormDestroy(); });
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "Unable to write to " + PathToUtf8(ini) + ".");
    EXPECT_TRUE(hotKeyOs.Registered.empty());  // the steps before the write all ran
    EXPECT_EQ(FileBytes(ini), before);
}

TEST_F(MainFormTest, SettingsButtonTogglesBetweenTheTwoHeights) {
    const std::pair<int, int> cases[] = {{215, 305}, {305, 215}, {216, 215}, {0, 215}, {400, 215}};
    for (auto [from, to] : cases) {
        controls.Height = from;
        form->btnSetKeyClick();
        EXPECT_EQ(controls.Height, to) << from;
    }
}

TEST_F(MainFormTest, ShowMainWindowShowsRestoresThenBringsToFront) {
    form->ShowMainWindow();
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    log.clear();
    form->FormCreate();
    log.clear();
    app.OnMinimize();  // the hooked minimize event
    EXPECT_EQ(log, test::CallLog{"HideAppWindow"});
}

TEST_F(MainFormTest, HotKeyMessagesDispatchByAtom) {
    form->FormCreate();
    lockOs.Foreground = 0x100;
    log.clear();
    form->WMHotKey(form->ShowKeyReg().AtomValue());
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    EXPECT_EQ(form->Lock().LockedWnd(), 0u);
    log.clear();
    form->WMHotKey(form->LockKeyReg().AtomValue());
    EXPECT_EQ(form->Lock().LockedWnd(), 0x100u);
    EXPECT_EQ(log, test::CallLog{"TimerOn"});
    log.clear();
    form->WMHotKey(0xBEEF);
    EXPECT_TRUE(log.empty());
}

TEST_F(MainFormTest, TrayClicksOpenTheMenuOrShowTheWindow) {
    struct Case {
        std::uintptr_t LParam;
        test::CallLog Calls;
    };
    const Case cases[] = {
        {517, {"GetCursorPos", "PopupMenu(640,480)"}},
        {514, {"ShowAppWindow", "Restore", "BringAppToFront"}},
        {512, {}},  // move
        {513, {}},  // left press
        {516, {}},  // right press
        {515, {}},  // double click
        {519, {}},  // middle button
        {0, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(form->WMTrayNotify(c.LParam), 0);
        EXPECT_EQ(log, c.Calls) << c.LParam;
    }
    log.clear();
    form->mnuShowFormClick();
    EXPECT_EQ(log, (test::CallLog{"ShowAppWindow", "Restore", "BringAppToFront"}));
    form->mnuExitClick();
    EXPECT_TRUE(controls.Closed);
}

TEST_F(MainFormTest, ANewNotificationAreaGetsTheIconAgainOnlyWhileItIsHeld) {
    form->TaskbarCreated();  // before creation: no icon to restore
    EXPECT_TRUE(tray.Added.empty());
    form->FormCreate();
    form->TaskbarCreated();
    ASSERT_EQ(tray.Added.size(), 2u);
    EXPECT_STREQ(tray.Added[1].szTip, "Quorvelle");
    EXPECT_EQ(tray.Added[1].hWnd, tray.Added[0].hWnd);
    form->FormDestroy();
    form->TaskbarCreated();  // removed at exit: stays removed
    EXPECT_EQ(tray.Added.size(), 2u);
}

TEST_F(MainFormTest, EditChangesRegisterNamedKeysAndReleaseOthers) {
    form->FormCreate();
    struct Case {
        TShortCut Code;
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
        form->hkShowChange();
        EXPECT_EQ(form->ShowKeyReg().AtomValue() != 0, c.Registered) << c.Code;
        if (c.Registered) {
            const auto& reg = hotKeyOs.Registered.at(form->ShowKeyReg().AtomValue());
            EXPECT_EQ(reg.Key, c.Code & 0xFFu);
        }
    }
    controls.Lock = 0;
    form->hkLockChange();
    EXPECT_EQ(form->LockKeyReg().AtomValue(), 0u);
    controls.Lock = 0x404B;
    form->hkLockChange();
    EXPECT_EQ(hotKeyOs.Registered.at(form->LockKeyReg().AtomValue()).Key, 0x4Bu);
}

TEST_F(MainFormTest, TenThousandKeyChangesLeaveOnlyTheCurrentRegistration) {
    form->FormCreate();
    for (int i = 0; i < 10000; ++i) {
        controls.Show = (i % 4 == 0) ? TShortCut{0} : static_cast<TShortCut>(0x4041 + i % 26);
        form->hkShowChange();
        controls.Lock = (i % 5 == 0) ? TShortCut{0x4000} : static_cast<TShortCut>(0x2070 + i % 12);
        form->hkLockChange();
    }
    form->FormDestroy();
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_TRUE(hotKeyOs.Atoms.empty());
}

TEST_F(MainFormTest, GuardedShowsTheMessageWithItsFullStopAndCarriesOn) {
    form->FormCreate();
    controls.TH = "abc";
    lockOs.Foreground = 0x100;
    form->Guarded([&] { form->ToggleLock(); });
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "'abc' is not a valid integer value.");
    EXPECT_EQ(form->Lock().LockedWnd(), 0u);
    EXPECT_TRUE(lockOs.Clips.empty());
    controls.TH = "20";
    form->Guarded([&] { form->ToggleLock(); });
    EXPECT_EQ(form->Lock().LockedWnd(), 0x100u);
    EXPECT_EQ(app.Boxes.size(), 1u);
}

}  // namespace
}  // namespace quorvelle
