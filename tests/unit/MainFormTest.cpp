/*
 * Drives the main form against fakes of the controls, the desktop, the tray, the hot keys and the
 * message box, and checks which calls it makes, in what order, and which bytes end up in the
 * settings file. Create reads the settings, fills the edits and registers the keys; hot keys, tray
 * clicks, lock events and commands then take or end a lock; Destroy releases what is held and
 * writes the settings once. Dispatch turns a handler's failure into a box, so the tests of
 * failures go through it. The fakes share one log, which puts calls to different services in
 * sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <variant>

#include "form/MainForm.h"
#include "settings/FileReplace.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

using test::FileBytes;
using test::PutFile;

// An answer nobody listens to, for commands whose outcome a case ignores.
const CommandAnswer kUnheard = [](CommandOutcome) {};

// FormFakes is a base class and not a member, so its log exists before controls and app are built
// with it.
class MainFormTest : public ::testing::Test, protected test::FormFakes {
protected:
    test::FakeControls controls{log};
    test::FakeApp app{log};
    test::TempDir temp{"quorvelle-form"};
    // Members are built in this order: ini needs dir, and dir needs temp. form comes last and so
    // is destroyed first, while the controls and app it was given still exist.
    const fs::path& dir = temp.Path();
    fs::path ini = dir / kSettingsFileName;
    std::unique_ptr<MainForm> form;

    // The form is built but not created, because tests put the settings file in place before
    // Create reads it. Window 0x100 is 800 by 600, which with the default insets clips to 103,
    // 123, 897, 697.
    void SetUp() override {
        form = std::make_unique<MainForm>(controls, app, Services(controls, PathToUtf8(ini)));
        lockOs.Rects[0x100] = {100, 100, 900, 700};
    }
};

TEST_F(MainFormTest, CreateSetsTextsThenIconThenMinimizeHookThenSettingsThenKeys) {
    PutFile(ini, "[HotKey]\r\nShowKey=Ctrl+W\r\n[Option]\r\nBorderWidth=5\r\n");
    form->Create();
    EXPECT_EQ(controls.CaptionText, "Quorvelle");
    EXPECT_EQ(controls.Height, 215);
    EXPECT_EQ(controls.Title, "Quorvelle v0.3");
    EXPECT_EQ(controls.Intro, TextOf(TextId::Intro));
    EXPECT_EQ(controls.Intro.substr(0, 6), "\xE3\x80\x80\xE3\x80\x80");  // two ideographic spaces
    EXPECT_EQ(controls.Author, "Author: Ombrelin");
    EXPECT_NE(controls.EMail.find("@example.org"), std::string::npos);

    // Settings are read before the keys are registered: the show key is the file's.
    EXPECT_EQ(controls.Show, 0x4057);
    EXPECT_EQ(controls.Lock, kDefaultLockKey);
    EXPECT_EQ(controls.TH, "20");
    EXPECT_EQ(controls.BW, "5");
    // 16471 is 0x4057, the Ctrl bit 0x4000 plus W at 0x57; 16460 is 0x404C, Ctrl+L. The lock key
    // and the title height are missing from the file and keep their defaults.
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
    // A lock is in force before the log is cleared, so stopping its timer and freeing the cursor
    // are part of what Destroy has to do.
    lockOs.Foreground = 0x100;
    form->ToggleLock();
    form->OnLockTick();
    log.clear();
    form->Destroy();
    EXPECT_EQ(log,
              (test::CallLog{"TimerOff", "ClipCursor(NULL)", "RemoveIcon", "Unregister(Show)", "Unregister(Lock)"}));
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Show).Held());
    EXPECT_FALSE(controls.TimerOn);
    // No file existed, so the four defaults are written out. The clip mode and the auto-lock list
    // were not touched and get no lines.
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n");
}

// The edits hold the defaults of what the file lacks and get what it holds;
// what the inset edits show then is what the exit compares with, so a text
// an edit could not show goes back as its bytes. At exit each edit is read
// once, though the file changed meanwhile and the merge runs again.
TEST_F(MainFormTest, TheEditsGiveTheDefaultsGetTheValuesReadAndAreReadOnceAtExit) {
    // The file lacks ShowKey and BorderWidth, so those come from the edits. It holds TitleHeight,
    // so the 7 in that edit is replaced.
    PutFile(ini, "[HotKey]\r\nLockKey=Alt+F12\r\n[Option]\r\nTitleHeight=2\xB0\r\n");
    controls.Show = kCodeShift | 0x70;  // Shift+F1
    controls.TH = "7";
    test::CallLog edits;
    controls.EditCalls = &edits;
    // An edit that shows "?" for a byte it cannot show.
    controls.EditShows = [](const std::string& text) {
        std::string shown = text;
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }, '?');
        return shown;
    };
    form->Create();
    // All four edits are first asked for their defaults and then set. The insets are read back to
    // learn what the edits really show, and last come the keys. 8304 is 0x2070, Shift+F1.
    EXPECT_EQ(edits,
              (test::CallLog{"ShowKey", "LockKey", "TitleHeightText", "BorderWidthText", "SetShowKey 8304",
                             "SetLockKey " + std::to_string(kCodeAlt | 0x7B), "SetTitleHeightText 2\xB0",
                             "SetBorderWidthText 3", "TitleHeightText", "BorderWidthText", "ShowKey", "LockKey"}));
    EXPECT_EQ(controls.TH, "2?");
    PutFile(ini, "[Option]\r\nTitleHeight=2\xB0\r\nBorderWidth=9\r\n");  // another program wrote it
    edits.clear();
    form->Destroy();
    EXPECT_EQ(edits, (test::CallLog{"ShowKey", "LockKey", "TitleHeightText", "BorderWidthText"}));
    // The title edit still shows 2? and the border edit still 3, as after Create, so neither
    // counts as changed: the title's own bytes and the other program's 9 stand. ShowKey was in
    // neither file and is written; LockKey, read as Alt+F12 and left alone, is not put back into
    // the file that lost it.
    EXPECT_EQ(FileBytes(ini), "[Option]\r\nTitleHeight=2\xB0\r\nBorderWidth=9\r\n[HotKey]\r\nShowKey=Shift+F1\r\n");
}

TEST_F(MainFormTest, ShowKeyUnregisteredByTheUserIsNotReleasedAgainAtExit) {
    form->Create();
    controls.Show = 0;
    // The edit's change releases the key at once, before the log is cleared. Destroy then has one
    // key left, the lock key, and so makes one Unregister call.
    form->OnKeyEdited(HotKeySlot::Show);
    log.clear();
    form->Destroy();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("Unregister(", 0) == 0; }), 1);
    EXPECT_NE(FileBytes(ini).find("ShowKey=\r\n"), std::string::npos);  // the empty text is written
}

TEST_F(MainFormTest, FailedWriteAtExitShowsTheBoxAndStopsAtThatWrite) {
    // The file holds one of the four values, so the exit has something to add and does try to
    // write.
    const std::string before = "[hotkey]\r\nshowkey=Alt+F1\r\n";
    PutFile(ini, before);
    // With write permission gone the file can still be read by Create, but the write at exit
    // fails.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    form->Dispatch(form_event::Destroy{});
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "Unable to write to " + PathToUtf8(ini) + ".");
    EXPECT_TRUE(hotKeyOs.Registered.empty());  // the steps before the write all ran
    EXPECT_EQ(FileBytes(ini), before);
}

TEST_F(MainFormTest, CommandsAndHotKeysWhileTheWriteFailureBoxIsUpAreRefused) {
    // An empty file leaves all four values to be written, so the exit reaches the write that
    // fails.
    PutFile(ini, "");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    lockOs.Foreground = 0x100;
    programs.Programs[0x100] = "game.exe";
    // The window in front belongs to a listed program, so a foreground event would lock it again
    // if the form still accepted events.
    form->AutoLocks().SetPrograms({{"game.exe", ClipMode::Window}});
    form->ToggleLock();
    ASSERT_NE(form->Lock().LockedWindow(), 0u);
    EXPECT_TRUE(form->AcceptsCommands());
    // The callback runs while the box is up, standing in for events that arrive during it.
    app.WhileBoxUp = [&] {
        log.clear();
        EXPECT_FALSE(form->AcceptsCommands());
        test::SendCommand(*form, ControlCommand::Toggle);
        test::SendCommand(*form, ControlCommand::Lock);
        test::SendCommand(*form, ControlCommand::Show);
        form->OnHotKey(HotKeySlot::Lock);
        form->OnHotKey(HotKeySlot::Show);
        form->OnTrayClick(TrayClick::Left);
        form->OnLockEvent(LockEvent::ForegroundChanged, 0x100);  // a listed program in front
        form->OnLockTick();
        EXPECT_EQ(log, test::CallLog{});  // no clip, no window shown
        EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    };
    // The lock taken above is released by Destroy before the write, which is why the callback
    // finds none.
    form->Dispatch(form_event::Exit{});
    form->Dispatch(form_event::Destroy{});
    ASSERT_EQ(app.Boxes.size(), 1u);
}

TEST_F(MainFormTest, OnceTheExitBeganCommandsAndHotKeysAreRefused) {
    form->Create();
    lockOs.Foreground = 0x100;
    form->Exit();
    EXPECT_TRUE(controls.Closed);
    // Refusal begins with Exit, not with Destroy: the keys stay registered until Destroy, so a
    // press can still arrive in between.
    EXPECT_FALSE(form->AcceptsCommands());
    log.clear();
    for (ControlCommand c :
         {ControlCommand::Toggle, ControlCommand::Lock, ControlCommand::Show, ControlCommand::Exit}) {
        test::SendCommand(*form, c);
    }
    form->OnHotKey(HotKeySlot::Lock);
    form->OnHotKey(HotKeySlot::Show);
    EXPECT_EQ(log, test::CallLog{});
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
}

TEST_F(MainFormTest, AtTheSessionsEndAFailedWriteGoesToTheLogNotABox) {
    const std::string before = "[hotkey]\r\nshowkey=Alt+F1\r\n";
    PutFile(ini, before);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    // EndSession releases the keys and tries the write as Destroy does, but a failed write goes to
    // the error log, where no one has to answer it.
    form->EndSession();
    EXPECT_TRUE(app.Boxes.empty());
    EXPECT_EQ(errors.Lines, std::vector<std::string>{"Unable to write to " + PathToUtf8(ini) + "."});
    EXPECT_TRUE(hotKeyOs.Registered.empty());  // the steps before the write all ran
    EXPECT_EQ(FileBytes(ini), before);
    EXPECT_FALSE(form->AcceptsCommands());
    form->Destroy();  // the loop's end after it: nothing runs twice
    EXPECT_EQ(errors.Lines.size(), 1u);
    EXPECT_TRUE(app.Boxes.empty());
}

TEST_F(MainFormTest, DisplayGoneTheSettingsAloneAreWrittenAndAFailureLogged) {
    PutFile(ini, "");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    log.clear();
    // Unlike EndSession this leaves the keys and the icon alone, as the empty log shows.
    form->SaveSettingsAtSessionEnd();
    EXPECT_EQ(log, test::CallLog{});  // no system call: only the file
    EXPECT_EQ(errors.Lines, std::vector<std::string>{"Unable to write to " + PathToUtf8(ini) + "."});
    EXPECT_TRUE(app.Boxes.empty());

    fs::permissions(ini, fs::perms::owner_all);
    // The write that succeeds gets a form of its own with a separate error log, so the line logged
    // by the failed one cannot be mistaken for its result.
    test::FakeErrorLog otherErrors;
    test::FakeControls otherControls;
    test::FakeApp otherApp{log};
    test::FakeHotKeyOs otherKeys{log};
    MainForm other(otherControls, otherApp,
                   FormServices{lockOs, otherControls, programs, otherKeys, names, tray, autostart, codec, otherErrors,
                                PathToUtf8(ini), "\r\n"});
    other.Create();
    other.SaveSettingsAtSessionEnd();
    EXPECT_TRUE(otherErrors.Lines.empty());
    EXPECT_NE(FileBytes(ini).find("LockKey=Ctrl+L"), std::string::npos);
}

TEST_F(MainFormTest, TheSettingsAreaIsClosedAtCreationAndFollowsTheButton) {
    form->Create();
    EXPECT_FALSE(controls.SettingsAreaOpen);
    form->ToggleSettingsArea();
    EXPECT_TRUE(controls.SettingsAreaOpen);
    EXPECT_EQ(controls.Height, kClientHeightOpen);
    form->ToggleSettingsArea();
    EXPECT_FALSE(controls.SettingsAreaOpen);
    EXPECT_EQ(controls.Height, kClientHeightClosed);
}

TEST_F(MainFormTest, AnEditChangedWithoutANoticeIsActedOnOnce) {
    form->Create();
    log.clear();
    // OnKeyMayHaveChanged compares the edit with the key last acted on and does nothing when they
    // match, so it can be called at any doubtful moment. OnKeyEdited below registers again even
    // for the same key.
    form->OnKeyMayHaveChanged(HotKeySlot::Show);  // nothing changed
    form->OnKeyMayHaveChanged(HotKeySlot::Lock);
    EXPECT_EQ(log, test::CallLog{});

    controls.Lock = 0;  // cleared with Backspace, Delete or Esc, and no notice
    form->OnKeyMayHaveChanged(HotKeySlot::Lock);
    EXPECT_EQ(log, test::CallLog{"Unregister(Lock)"});
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Lock).Held());
    form->OnKeyMayHaveChanged(HotKeySlot::Lock);  // the focus leaves: still no key
    EXPECT_EQ(log, test::CallLog{"Unregister(Lock)"});

    log.clear();
    controls.Show = 0x404B;  // Ctrl+K
    form->OnKeyMayHaveChanged(HotKeySlot::Show);
    EXPECT_EQ(log, (test::CallLog{"Unregister(Show)", "Register(Show,16459)"}));
    log.clear();
    // This call alone makes the second pair of log entries: the edit has been acted on by then, so
    // the call after it adds nothing.
    form->OnKeyEdited(HotKeySlot::Show);  // the notice after it registers again, as before
    form->OnKeyMayHaveChanged(HotKeySlot::Show);
    EXPECT_EQ(log, (test::CallLog{"Unregister(Show)", "Register(Show,16459)"}));

    lockOs.Foreground = 0x100;
    form->OnHotKey(HotKeySlot::Lock);  // a press that came in before the release
    form->Destroy();
    EXPECT_NE(FileBytes(ini).find("LockKey=\r\n"), std::string::npos);
}

TEST_F(MainFormTest, WithNoSettingsFileTheDefaultsStandAndNothingIsWritten) {
    // An empty path means there is no settings file. This form shares the fixture's controls and
    // app; the fixture's own form is never created here, so it makes no calls.
    MainForm homeless(
        controls, app,
        FormServices{lockOs, controls, programs, hotKeyOs, names, tray, autostart, codec, errors, "", "\r\n"});
    homeless.Create();
    EXPECT_EQ(controls.Show, kDefaultShowKey);
    EXPECT_EQ(controls.Lock, kDefaultLockKey);
    homeless.Destroy();
    EXPECT_TRUE(app.Boxes.empty());               // no "Unable to write to ." box either
    EXPECT_FALSE(fs::exists(kSettingsFileName));  // nothing beside wherever the tests run
}

TEST_F(MainFormTest, SettingsButtonTogglesBetweenTheTwoHeights) {
    // A height of exactly 215 opens to 329. The other heights here, 216 and 0 included, go to 215,
    // so a window at an odd height is closed first and not opened.
    const std::pair<int, int> cases[] = {{215, 329}, {329, 215}, {216, 215}, {0, 215}, {400, 215}};
    for (auto [from, to] : cases) {
        controls.Height = from;
        form->ToggleSettingsArea();
        EXPECT_EQ(controls.Height, to) << from;
    }
}

TEST_F(MainFormTest, ShowMainWindowShowsRestoresThenBringsToFront) {
    form->ShowMainWindow();
    EXPECT_EQ(log, (test::CallLog{"Show", "Restore", "Activate"}));
    log.clear();
    form->Create();
    log.clear();
    // Create is what hands the app its minimize handler, so the event can be raised only after it.
    app.OnMinimize();  // the hooked minimize event
    EXPECT_EQ(log, test::CallLog{"Hide"});
}

TEST_F(MainFormTest, HotKeysDispatchBySlot) {
    form->Create();
    lockOs.Foreground = 0x100;
    log.clear();
    form->OnHotKey(HotKeySlot::Show);
    EXPECT_EQ(log, (test::CallLog{"Show", "Restore", "Activate"}));
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    log.clear();
    lockOs.Titles[0x100] = "Game";
    form->OnHotKey(HotKeySlot::Lock);
    EXPECT_EQ(form->Lock().LockedWindow(), 0x100u);
    // Worked from the window 100, 100, 900, 700 with a border of 3 and a title of 20: left 100 +
    // 3, top 100 + 3 + 20, right 900 - 3, bottom 700 - 3. The clip comes first, then the icon,
    // then the timer, which matters when the timer fails: the lock is already in force.
    EXPECT_EQ(log,
              (test::CallLog{"ClipCursor(103,123,897,697)", "ShowLockedIcon(Quorvelle - 已锁定: Game)", "TimerOn"}));
}

TEST_F(MainFormTest, TrayClicksOpenTheMenuOrShowTheWindow) {
    form->OnTrayClick(TrayClick::Right);
    // The cursor position and the autostart entry are asked for afresh on each opening, before the
    // menu is shown at the point the fake reports.
    EXPECT_EQ(log, (test::CallLog{"CursorPos", "AutostartEnabled", "PopupMenu(640,480)"}));
    EXPECT_EQ(tray.Menu, BuildTrayMenu(TrayMenuState{}));
    log.clear();
    form->OnTrayClick(TrayClick::Left);
    EXPECT_EQ(log, (test::CallLog{"Show", "Restore", "Activate"}));
    // A right click on the window opens the same menu where the cursor is.
    log.clear();
    // This event carries a pointer to a member function, which Dispatch calls on the form.
    form->Dispatch(form_event::Control{&MainForm::OnContextMenu});
    EXPECT_EQ(log, (test::CallLog{"CursorPos", "AutostartEnabled", "PopupMenu(640,480)"}));
    form->Exit();
    EXPECT_TRUE(controls.Closed);
}

TEST_F(MainFormTest, AMenuOfferedToATrayThatShowsItItselfIsTheOneItsChoicesAreTakenFrom) {
    form->Create();
    autostart.Present = true;
    TrayMenuState state;
    state.Autostart = true;
    // OfferTrayMenu returns the menu instead of popping it up and remembers it as the one on
    // offer; OnTrayMenuItem then takes an item only if that menu holds it.
    EXPECT_EQ(form->OfferTrayMenu(), BuildTrayMenu(state));
    // Offered while locked on a listed program: its item is there and is taken.
    programs.Programs[0x100] = "game.exe";
    lockOs.Foreground = 0x100;
    form->ToggleLock();
    // Set to false, the field puts the item in the menu without a tick; left unset, as before, the
    // item is absent.
    state.LockedProgramListed = false;
    EXPECT_EQ(form->OfferTrayMenu(), BuildTrayMenu(state));
    form->OnTrayMenuItem(TrayMenuId::AutoLockProgram);
    EXPECT_EQ(form->AutoLocks().Programs().size(), 1u);
    // Offered again once the lock is gone: the item is no longer taken.
    form->ToggleLock();
    form->OfferTrayMenu();
    form->OnTrayMenuItem(TrayMenuId::AutoLockProgram);
    EXPECT_EQ(form->AutoLocks().Programs().size(), 1u);
    form->OnTrayMenuItem(TrayMenuId::Exit);
    EXPECT_TRUE(controls.Closed);
}

TEST_F(MainFormTest, TheAutostartMarkIsWhatIsThereWhenTheMenuOpens) {
    // Each call opens the menu again, since the tick is worked out at opening and not kept from
    // the last time.
    const auto mark = [&] {
        form->OnTrayClick(TrayClick::Right);
        const auto item = std::find_if(tray.Menu.begin(), tray.Menu.end(),
                                       [](const TrayMenuItem& i) { return i.Id == TrayMenuId::Autostart; });
        return item != tray.Menu.end() && item->Checked;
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
    EXPECT_EQ(log, (test::CallLog{"Show", "Restore", "Activate"}));

    // The entry as it is when the item is chosen decides, whatever the mark showed.
    struct Case {
        bool PresentBefore;
        const char* Action;
    };
    // Choosing the item asks for the entry's present state and then does the opposite. The menu
    // opened above showed it as absent, yet the second round disables it.
    for (const Case& c : {Case{false, "AutostartEnable"}, Case{true, "AutostartDisable"}}) {
        autostart.Present = c.PresentBefore;
        log.clear();
        form->OnTrayMenuItem(TrayMenuId::Autostart);
        EXPECT_EQ(log, (test::CallLog{"AutostartEnabled", c.Action}));
        EXPECT_EQ(autostart.Present, !c.PresentBefore);
    }

    log.clear();
    form->OnTrayMenuItem(TrayMenuId::None);
    // None and a number that no menu item has are both dropped without a call.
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
    const test::CallLog locks = {"ClipCursor(103,123,897,697)", "ShowLockedIcon(Quorvelle - 已锁定: Game)", "TimerOn"};
    const test::CallLog releases = {"TimerOff", "ClipCursor(NULL)", "ShowIcon(Quorvelle)"};
    const Case cases[] = {
        {false, ControlCommand::Lock, true, locks},
        {true, ControlCommand::Lock, true, {}},  // a lock in force stays as it is
        {true, ControlCommand::Unlock, false, releases},
        {false, ControlCommand::Unlock, false, {}},
        {false, ControlCommand::Toggle, true, locks},
        {true, ControlCommand::Toggle, false, releases},
        {false, ControlCommand::Show, false, {"Show", "Restore", "Activate"}},
        {true, ControlCommand::Show, true, {"Show", "Restore", "Activate"}},
    };
    for (const Case& c : cases) {
        // Puts the form in the state the case starts from. Each case but the last starts as the
        // one before it ended, so this toggles once, ahead of the final Show; its calls are
        // cleared before the command is sent.
        if ((form->Lock().LockedWindow() != 0) != c.LockedBefore) form->ToggleLock();
        log.clear();
        test::SendCommand(*form, c.Command);
        EXPECT_EQ(form->Lock().LockedWindow() != 0, c.LockedAfter) << CommandName(c.Command) << " " << c.LockedBefore;
        EXPECT_EQ(log, c.Calls) << CommandName(c.Command) << " " << c.LockedBefore;
    }
    EXPECT_EQ(controls.LockCaption, "Game");

    // Exit closes the form as the button does; the settings are written when
    // the form is destroyed after the loop.
    controls.BW = "7";
    test::SendCommand(*form, ControlCommand::Exit);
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
    // A code is a modifier byte above a key byte. 0x4000 has Ctrl and an empty key byte; 0xE0FF
    // has Shift, Ctrl and Alt with a key byte no name belongs to. Both leave the slot without a
    // key.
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
        form->OnKeyEdited(HotKeySlot::Show);
        EXPECT_EQ(form->KeyRegistration(HotKeySlot::Show).Held(), c.Registered) << c.Code;
        // at() throws for a slot that is absent, so it is asked only where a key should be
        // registered.
        if (c.Registered) {
            EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Show), c.Code);
        }
    }
    controls.Lock = 0;
    form->OnKeyEdited(HotKeySlot::Lock);
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Lock).Held());
    controls.Lock = 0x404B;
    form->OnKeyEdited(HotKeySlot::Lock);
    EXPECT_EQ(hotKeyOs.Registered.at(HotKeySlot::Lock), 0x404B);
}

// The session's end runs the destruction before the message loop ends; the
// one after the loop then does nothing, and writes nothing again.
TEST_F(MainFormTest, DestroyRunsOnceAndSavesOnce) {
    form->Create();
    form->Destroy();
    // Any later write would replace this text, which is what the last check relies on.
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
    // Destroy still releases the keys, but the save above counts as this form's one write.
    form->Destroy();
    EXPECT_TRUE(hotKeyOs.Registered.empty());
    EXPECT_EQ(FileBytes(ini), "changed since");
}

TEST_F(MainFormTest, TenThousandKeyChangesLeaveOnlyTheCurrentRegistration) {
    form->Create();
    for (int i = 0; i < 10000; ++i) {
        // Every fourth round clears the show key and the others set Ctrl+A to Ctrl+Z; every fifth
        // gives the lock key Ctrl alone, and the others Shift+F1 to Shift+F12. Round 9999 ends on
        // 0x4050, Ctrl+P, and 0x2073, Shift+F4, so both slots hold a key when Destroy runs.
        controls.Show = (i % 4 == 0) ? HotKeyCode{0} : static_cast<HotKeyCode>(0x4041 + i % 26);
        form->OnKeyEdited(HotKeySlot::Show);
        controls.Lock = (i % 5 == 0) ? HotKeyCode{0x4000} : static_cast<HotKeyCode>(0x2070 + i % 12);
        form->OnKeyEdited(HotKeySlot::Lock);
    }
    form->Destroy();
    EXPECT_TRUE(hotKeyOs.Registered.empty());
}

TEST_F(MainFormTest, ADispatchedEventThatFailsShowsTheMessageWithItsFullStopAndCarriesOn) {
    form->Create();
    // The insets are parsed when a lock is taken, not when typed, so the bad text goes unnoticed
    // until the hot key asks for it. They are read before the clip, which is why no clip is left
    // behind.
    controls.TH = "abc";
    lockOs.Foreground = 0x100;
    form->Dispatch(form_event::HotKeyPressed{HotKeySlot::Lock});
    ASSERT_EQ(app.Boxes.size(), 1u);
    EXPECT_EQ(app.Boxes[0], "'abc' is not a valid integer value.");
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    EXPECT_TRUE(lockOs.Clips.empty());
    controls.TH = "20";
    form->Dispatch(form_event::HotKeyPressed{HotKeySlot::Lock});
    EXPECT_EQ(form->Lock().LockedWindow(), 0x100u);
    EXPECT_EQ(app.Boxes.size(), 1u);
}

// Every handler that can fail hands its failure to Dispatch, which shows it:
// a lock the tick, an event, a command or the creation takes, and its timer.
TEST(MainFormFailures, EachEventThatFailsShowsItsFailureInTheBox) {
    const std::string badInset = "'x' is not a valid integer value.";
    const std::string noTimer = "Not enough timers available.";
    // LockedAfter differs by where the failure falls: a bad inset stops before the clip and leaves
    // no lock, while a missing timer is found after it, so window 0x100 stays locked. The commands
    // hold a pointer to their answer, so it has to outlive the event.
    const struct {
        const char* Name;
        const char* TitleHeight;
        bool TimerFails;
        FormEvent Event;
        std::string Box;
        WindowId LockedAfter;
    } cases[] = {
        {"Ctrl+L, no timer", "20", true, form_event::HotKeyPressed{HotKeySlot::Lock}, noTimer, 0x100},
        {"an auto-lock", "x", false, form_event::Lock{LockEvent::ForegroundChanged, 0x100}, badInset, 0},
        {"an auto-lock, no timer", "20", true, form_event::Lock{LockEvent::ForegroundChanged, 0x100}, noTimer, 0x100},
        {"the tick finds the lock gone", "x", false, form_event::LockTick{}, badInset, 0},
        {"--lock", "x", false, form_event::Command{ControlCommand::Lock, &kUnheard}, badInset, 0},
        {"--toggle, no timer", "20", true, form_event::Command{ControlCommand::Toggle, &kUnheard}, noTimer, 0x100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets fresh fakes, since a lock or a list left over would change the next case.
        test::FormFakes fakes;
        test::FakeControls view{fakes.log};
        test::FakeApp boxes{fakes.log};
        MainForm f(view, boxes, fakes.Services(view, ""));
        // With no settings file the auto-lock list is empty, so Create locks nothing and the
        // failure comes from the event under test.
        f.Create();
        fakes.lockOs.Rects[0x100] = {100, 100, 900, 700};
        fakes.lockOs.Rects[0x200] = {100, 100, 900, 700};
        fakes.programs.Programs[0x100] = "game.exe";
        if (std::holds_alternative<form_event::LockTick>(c.Event)) {
            // A lock on another window, which closed behind the listed one.
            fakes.lockOs.Foreground = 0x200;
            // The first lock is taken while the insets are still good; the bad one is set further
            // down. The tick then drops the lock on the closed window and tries the listed program
            // in front, and that attempt is the one that fails.
            f.ToggleLock();
            ASSERT_EQ(f.Lock().LockedWindow(), 0x200u);
            fakes.lockOs.Gone.insert(0x200);
        }
        if (!std::holds_alternative<form_event::HotKeyPressed>(c.Event) &&
            !std::holds_alternative<form_event::Command>(c.Event)) {
            f.AutoLocks().SetPrograms({{"game.exe", ClipMode::Window}});
        }
        fakes.lockOs.Foreground = 0x100;
        view.TH = c.TitleHeight;
        view.TimerFails = c.TimerFails;
        f.Dispatch(c.Event);
        EXPECT_EQ(boxes.Boxes, std::vector<std::string>{c.Box});
        EXPECT_EQ(f.Lock().LockedWindow(), c.LockedAfter);
        EXPECT_FALSE(f.ExceptionBoxUp());
    }
}

TEST(MainFormFailures, AListedProgramInFrontAtCreationWhoseLockFailsShowsTheBox) {
    test::FormFakes fakes;
    test::FakeControls view{fakes.log};
    test::FakeApp boxes{fakes.log};
    test::TempDir folder{"quorvelle-create"};
    const fs::path file = folder.Path() / kSettingsFileName;
    // Create puts x into the title edit before it locks the listed program in front, so the
    // auto-lock at start fails on it.
    PutFile(file, "[Option]\r\nTitleHeight=x\r\n[AutoLock]\r\ngame.exe=window\r\n");
    fakes.lockOs.Rects[0x100] = {100, 100, 900, 700};
    fakes.lockOs.Foreground = 0x100;
    fakes.programs.Programs[0x100] = "game.exe";
    MainForm f(view, boxes, fakes.Services(view, PathToUtf8(file)));
    f.Dispatch(form_event::Create{});
    EXPECT_EQ(boxes.Boxes, std::vector<std::string>{"'x' is not a valid integer value."});
    EXPECT_EQ(f.Lock().LockedWindow(), 0u);
}

TEST_F(MainFormTest, WhileTheInsetBoxIsUpNoWayToLockRaisesAnotherAndReleasingStillWorks) {
    const struct {
        const char* Name;
        FormEvent Ask;
    } asks[] = {
        {"Ctrl+L", form_event::HotKeyPressed{HotKeySlot::Lock}},
        {"--toggle", form_event::Command{ControlCommand::Toggle, &kUnheard}},
        {"--lock", form_event::Command{ControlCommand::Lock, &kUnheard}},
        {"an auto-lock", form_event::Lock{LockEvent::ForegroundChanged, 0x100}},
    };
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.Name);
        test::FormFakes fakes;
        test::FakeControls view{fakes.log};
        test::FakeApp boxes{fakes.log};
        test::TempDir folder{"quorvelle-boxes"};
        MainForm f(view, boxes, fakes.Services(view, PathToUtf8(folder.Path() / kSettingsFileName)));
        f.Create();
        fakes.lockOs.Rects[0x100] = {100, 100, 900, 700};
        fakes.lockOs.Foreground = 0x100;
        fakes.programs.Programs[0x100] = "game.exe";
        f.AutoLocks().SetPrograms({{"game.exe", ClipMode::Window}});
        view.TH = "";
        int asked = 0;
        bool under = false;  // a box raised under the box asks no more
        boxes.WhileBoxUp = [&] {
            // A box raised by the calls below would run this callback again; exchange returns the
            // old value, so the second entry leaves at once instead of nesting without end.
            if (std::exchange(under, true)) return;
            EXPECT_TRUE(f.ExceptionBoxUp());
            // Pressed again and again under the box: nothing more.
            for (int i = 0; i < 3; ++i, ++asked) f.Dispatch(ask.Ask);
        };
        f.Dispatch(form_event::HotKeyPressed{HotKeySlot::Lock});
        EXPECT_EQ(asked, 3);
        // One box for four attempts, and nothing in the error log either: the repeated complaint
        // about the insets is dropped, not logged.
        EXPECT_EQ(boxes.Boxes, std::vector<std::string>{"'' is not a valid integer value."});
        EXPECT_TRUE(fakes.errors.Lines.empty());
        EXPECT_FALSE(f.ExceptionBoxUp());
        EXPECT_EQ(f.Lock().LockedWindow(), 0u);
        // The box gone, the next try says it again: one box at a time.
        boxes.WhileBoxUp = nullptr;
        f.Dispatch(ask.Ask);
        EXPECT_EQ(boxes.Boxes.size(), 2u);
    }
}

TEST_F(MainFormTest, AFailureWhileABoxIsUpGoesToTheLogAndALockInForceStillEnds) {
    PutFile(ini, "");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    form->Create();
    lockOs.Foreground = 0x100;
    controls.TimerFails = true;  // the lock is taken, and its box comes up
    app.WhileBoxUp = [&] {
        EXPECT_EQ(form->Lock().LockedWindow(), 0x100u);
        // Ending a lock starts no timer, so TimerFails does not stop it.
        form->Dispatch(form_event::HotKeyPressed{HotKeySlot::Lock});  // the lock in force ends under the box
        EXPECT_EQ(form->Lock().LockedWindow(), 0u);
        form->Dispatch(form_event::Destroy{});  // its write fails under the box
    };
    form->Dispatch(form_event::HotKeyPressed{HotKeySlot::Lock});
    EXPECT_EQ(app.Boxes, std::vector<std::string>{"Not enough timers available."});
    // A failure of another kind under the box is kept: it gets no box of its own and goes to the
    // log.
    EXPECT_EQ(errors.Lines, std::vector<std::string>{"Unable to write to " + PathToUtf8(ini) + "."});
    EXPECT_FALSE(form->ExceptionBoxUp());
}

TEST_F(MainFormTest, TheTrayIconFollowsTheLockHoweverItEnds) {
    form->Create();
    lockOs.Titles[0x100] = "暗黑破坏神 II";
    lockOs.Foreground = 0x100;
    // Takes a lock, lets end finish it in its own way, and expects exactly two icons: the locked
    // one with the window's title and then the plain one.
    const auto lockAndEnd = [&](const std::function<void()>& end) {
        tray.Shown.clear();
        form->ToggleLock();
        EXPECT_EQ(tray.Kind, TrayIconKind::Locked);
        EXPECT_EQ(form->Tray().Tip(), "Quorvelle - 已锁定: 暗黑破坏神 II");
        end();
        EXPECT_EQ(tray.Kind, TrayIconKind::Unlocked);
        EXPECT_EQ(tray.Shown, (std::vector<std::string>{"Quorvelle - 已锁定: 暗黑破坏神 II", "Quorvelle"}));
    };
    lockAndEnd([&] { form->OnHotKey(HotKeySlot::Lock); });
    lockAndEnd([&] {
        lockOs.Gone.insert(0x100);
        form->OnLockEvent(LockEvent::WindowGone, 0x100);
    });
    lockOs.Gone.clear();
    lockAndEnd([&] {
        lockOs.Gone.insert(0x100);
        lockOs.Foreground = 0x200;  // closed behind another window, unseen
        form->OnLockTick();
    });
    // A shell that restarts while locked gets the locked icon back.
    lockOs.Gone.clear();
    lockOs.Foreground = 0x100;
    form->ToggleLock();
    log.clear();
    form->OnTrayHostRestarted();
    EXPECT_EQ(log, test::CallLog{"ShowLockedIcon(Quorvelle - 已锁定: 暗黑破坏神 II)"});
    // At exit the icon goes without changing first.
    log.clear();
    form->Destroy();
    // The prefix Show covers both ShowIcon and ShowLockedIcon; neither may appear, though the same
    // Destroy also ends the lock.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.rfind("Show", 0) == 0; }), 0);
}

TEST_F(MainFormTest, RefusedKeysAreNamedInOneBalloonAndTheProgramCarriesOn) {
    struct Case {
        const char* Name;
        std::set<HotKeyCode> HeldElsewhere;
        std::vector<std::string> Notices;
    };
    // HeldElsewhere makes the fake refuse those codes. Create tries both keys before saying
    // anything, so two refusals share one notice, named in slot order: the show key, then the lock
    // key.
    const Case cases[] = {
        {"both free", {}, {}},
        {"the lock key held", {kDefaultLockKey}, {"快捷键 Ctrl+L 无法注册，可能已被其他程序占用。"}},
        {"both held", {kDefaultShowKey, kDefaultLockKey}, {"快捷键 Ctrl+Q、Ctrl+L 无法注册，可能已被其他程序占用。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::CallLog calls;
        test::FakeLockOs os{calls};
        test::FakeProgramOs programs;
        test::FakeHotKeyOs keys{calls};
        keys.HeldElsewhere = c.HeldElsewhere;
        test::FakeTray icon{calls};
        test::FakeControls formControls{calls};
        test::FakeApp application{calls};
        MainForm f(formControls, application,
                   FormServices{os, formControls, programs, keys, names, icon, autostart, codec, errors,
                                PathToUtf8(ini), "\r\n"});
        f.Create();
        EXPECT_EQ(icon.Notices, c.Notices);
        EXPECT_TRUE(application.Boxes.empty());
    }
}

TEST_F(MainFormTest, KeysRefusedInALaterAnswerAreNamedInOneBalloonAndNoLongerHeld) {
    // FreeKey in the file gives the form a third key besides the two defaults.
    PutFile(ini, "[HotKey]\r\nFreeKey=Ctrl+F\r\n");
    form->Create();
    ASSERT_TRUE(tray.Notices.empty());
    hotKeyOs.Registered.erase(HotKeySlot::Lock);
    hotKeyOs.Registered.erase(HotKeySlot::Free);
    form->Dispatch(form_event::HotKeysRefused{{HotKeySlot::Lock, HotKeySlot::Free}});
    EXPECT_EQ(tray.Notices, std::vector<std::string>{"快捷键 Ctrl+L、Ctrl+F 无法注册，可能已被其他程序占用。"});
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Lock).Refused());
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Lock).Held());
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Show).Held());
    // Not held any more: not released at exit, and not named again.
    log.clear();
    // A refusal for a slot that holds no key is ignored, so a late or repeated answer does not
    // bring a second balloon.
    form->Dispatch(form_event::HotKeysRefused{{HotKeySlot::Lock}});
    EXPECT_EQ(tray.Notices.size(), 1u);
    form->Destroy();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Unregister(Lock)"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Unregister(Show)"), 1);
    // Once the exit began, nothing is said.
    form->Dispatch(form_event::HotKeysRefused{{HotKeySlot::Show}});
    EXPECT_EQ(tray.Notices.size(), 1u);
}

TEST_F(MainFormTest, AKeyRefusedLaterIsRegisteredAgainWhenEdited) {
    form->Create();
    hotKeyOs.Registered.erase(HotKeySlot::Show);  // the system holds nothing of a key it refused
    form->Dispatch(form_event::HotKeysRefused{{HotKeySlot::Show}});
    controls.Show = 0x4045;  // Ctrl+E
    form->OnKeyEdited(HotKeySlot::Show);
    // The edit clears the refused mark, and a free key brings no new notice, so the count stays at
    // the one from the refusal.
    EXPECT_TRUE(form->KeyRegistration(HotKeySlot::Show).Held());
    EXPECT_FALSE(form->KeyRegistration(HotKeySlot::Show).Refused());
    EXPECT_EQ(tray.Notices.size(), 1u);
}

TEST_F(MainFormTest, AKeySetInTheEditThatIsRefusedSaysSoEachTime) {
    form->Create();
    hotKeyOs.HeldElsewhere = {0x4057};  // Ctrl+W
    controls.Show = 0x4057;
    form->OnKeyEdited(HotKeySlot::Show);
    controls.Show = 0x4045;  // Ctrl+E: free
    form->OnKeyEdited(HotKeySlot::Show);
    controls.Show = 0;  // no key: nothing to refuse
    form->OnKeyEdited(HotKeySlot::Show);
    controls.Lock = 0x4057;
    form->OnKeyEdited(HotKeySlot::Lock);
    // Two notices come from four edits: Ctrl+W in the show slot and again in the lock slot. The
    // text names the key and not the slot, so they read alike.
    EXPECT_EQ(tray.Notices, (std::vector<std::string>{"快捷键 Ctrl+W 无法注册，可能已被其他程序占用。",
                                                      "快捷键 Ctrl+W 无法注册，可能已被其他程序占用。"}));
}

TEST_F(MainFormTest, AListedProgramIsLockedAsItComesInFrontAndAtStart) {
    constexpr WindowId kGame = 0x300, kEditor = 0x400;
    lockOs.Rects[kGame] = {0, 0, 640, 480};
    // In Client mode the clip is the client rectangle as it stands, with no insets taken off, so
    // 8, 31, 632, 472 comes back unchanged below.
    lockOs.Clients[kGame] = {8, 31, 632, 472};
    lockOs.Rects[kEditor] = {10, 10, 50, 50};
    programs.Programs = {{kGame, "Game.exe"}, {kEditor, "notepad.exe"}};
    // Spelt otherwise than the running Game.exe: the list matches names without case.
    PutFile(ini, "[AutoLock]\r\ngame.EXE=Client\r\n");
    lockOs.Foreground = kGame;
    form->Create();  // in front at start
    EXPECT_EQ(form->Lock().LockedWindow(), kGame);
    EXPECT_EQ(lockOs.SystemClip, (Rect{8, 31, 632, 472}));
    EXPECT_EQ(tray.Kind, TrayIconKind::Locked);
    // The window closes behind another one, unseen: the tick ends the lock and
    // the window in front, not listed, is left alone.
    lockOs.Gone.insert(kGame);
    lockOs.Foreground = kEditor;
    form->OnLockTick();
    EXPECT_EQ(form->Lock().LockedWindow(), 0u);
    // A new game window comes in front.
    constexpr WindowId kGame2 = 0x500;
    // The new window gets a client rectangle and no window rectangle, which is enough for Client
    // mode. It is locked because its program is listed; the window number plays no part.
    lockOs.Clients[kGame2] = {100, 100, 300, 300};
    programs.Programs[kGame2] = "GAME.exe";
    lockOs.Foreground = kGame2;
    form->OnLockEvent(LockEvent::ForegroundChanged, kGame2);
    EXPECT_EQ(form->Lock().LockedWindow(), kGame2);
    EXPECT_EQ(lockOs.SystemClip, (Rect{100, 100, 300, 300}));
}

TEST_F(MainFormTest, TheMenuChoosesTheModeOfTheNextLockAndListsTheLockedProgram) {
    form->Create();
    lockOs.Foreground = 0x100;
    lockOs.Clients[0x100] = {108, 131, 892, 692};
    programs.Programs[0x100] = "Game.exe";
    // Looks through the top level and one level of submenus. The pointer goes into tray.Menu and
    // is good only until the next menu replaces it; nullptr means the item is not there.
    const auto item = [&](TrayMenuId id) -> const TrayMenuItem* {
        for (const TrayMenuItem& top : tray.Menu) {
            if (top.Id == id) return &top;
            for (const TrayMenuItem& sub : top.Items) {
                if (sub.Id == id) return &sub;
            }
        }
        return nullptr;
    };
    form->OnTrayClick(TrayClick::Right);
    EXPECT_TRUE(item(TrayMenuId::ClipWindow)->Checked);
    EXPECT_EQ(item(TrayMenuId::AutoLockProgram), nullptr);  // no lock in force
    // Choosing a mode locks nothing by itself; it decides what the next ToggleLock clips to.
    form->OnTrayMenuItem(TrayMenuId::ClipClient);
    EXPECT_EQ(form->Lock().ChosenClipMode(), ClipMode::Client);
    form->ToggleLock();
    EXPECT_EQ(lockOs.SystemClip, (Rect{108, 131, 892, 692}));

    form->OnTrayClick(TrayClick::Right);
    EXPECT_TRUE(item(TrayMenuId::ClipClient)->Checked);
    ASSERT_NE(item(TrayMenuId::AutoLockProgram), nullptr);
    EXPECT_FALSE(item(TrayMenuId::AutoLockProgram)->Checked);
    // The program is listed with the mode of the lock in force, here Client.
    form->OnTrayMenuItem(TrayMenuId::AutoLockProgram);
    EXPECT_EQ(form->AutoLocks().Programs(), (std::vector<AutoLockProgram>{{"Game.exe", ClipMode::Client}}));
    form->OnTrayClick(TrayClick::Right);
    EXPECT_TRUE(item(TrayMenuId::AutoLockProgram)->Checked);
    // The lock ends before the item is chosen: nothing to list or unlist.
    form->ToggleLock();
    // The menu still on offer holds the item, but the lock is gone, so the choice has no program
    // to act on and the list is unchanged.
    form->OnTrayMenuItem(TrayMenuId::AutoLockProgram);
    EXPECT_EQ(form->AutoLocks().Programs().size(), 1u);
}

TEST_F(MainFormTest, TheModeAndTheListAreReadAtStartAndWhatTheUserChangedIsWrittenAtExit) {
    // Both keys and both insets are in the file already, so the exit has nothing to add and the
    // bytes can be compared whole.
    const std::string original =
        "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n"
        "ClipTo=Monitor\r\n[AutoLock]\r\nold.exe=Client\r\n";
    PutFile(ini, original);
    form->Create();
    EXPECT_EQ(form->Lock().ChosenClipMode(), ClipMode::Monitor);
    EXPECT_EQ(form->AutoLocks().Programs(), (std::vector<AutoLockProgram>{{"old.exe", ClipMode::Client}}));
    form->Destroy();
    EXPECT_EQ(FileBytes(ini), original);  // nothing chosen: every byte as it was

    test::CallLog calls;
    test::FakeLockOs os{calls};
    test::FakeControls formControls{calls};
    test::FakeApp application{calls};
    MainForm f(formControls, application,
               FormServices{os, formControls, programs, hotKeyOs, names, tray, autostart, codec, errors,
                            PathToUtf8(ini), "\r\n"});
    f.Create();
    os.Foreground = 0x100;
    os.Rects[0x100] = {100, 100, 900, 700};
    programs.Programs[0x100] = "new.exe";
    // The menu has to be opened before each choice: ClipClient must be on offer, and the auto-lock
    // item appears only once a lock is in force.
    f.OnTrayClick(TrayClick::Right);
    f.OnTrayMenuItem(TrayMenuId::ClipClient);
    f.ToggleLock();  // a lock in the chosen mode, its program then listed with it
    f.OnTrayClick(TrayClick::Right);
    f.OnTrayMenuItem(TrayMenuId::AutoLockProgram);
    f.Destroy();
    EXPECT_EQ(FileBytes(ini),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n"
              "ClipTo=Client\r\n[AutoLock]\r\nold.exe=Client\r\nnew.exe=Client\r\n");
}

// A program name the file's code page cannot hold: a notice, and nothing
// listed or written, rather than "??.exe".
TEST_F(MainFormTest, AProgramNameTheFileCannotHoldIsNotListedAndANoticeSaysSo) {
    const std::string original = "[AutoLock]\r\nj\xe4ger.exe=Client\r\n";  // Latin-1, not ASCII alone
    PutFile(ini, original);
    test::CallLog calls;
    test::FakeLockOs os{calls};
    test::FakeControls formControls{calls};
    test::FakeApp application{calls};
    // Latin-1 replaces the fixture's codec, so that the file's encoding has no way to hold the two
    // Chinese characters.
    test::Latin1Codec latin1;
    MainForm f(formControls, application,
               FormServices{os, formControls, programs, hotKeyOs, names, tray, autostart, latin1, errors,
                            PathToUtf8(ini), "\r\n"});
    f.Create();
    os.Foreground = 0x100;
    os.Rects[0x100] = {100, 100, 900, 700};
    programs.Programs[0x100] = "\xE6\xB8\xB8\xE6\x88\x8F.exe";  // 游戏.exe
    f.ToggleLock();
    // The lock itself is taken; only the listing is refused, with a notice in place of an error.
    f.ToggleAutoLockOfLockedProgram();
    EXPECT_EQ(tray.Notices, std::vector<std::string>{Text(TextId::ProgramNotListed, Language::Chinese)});
    EXPECT_EQ(f.AutoLocks().Programs().size(), 1u);
    // In the language chosen, as every notice is.
    f.ChooseLanguage(Language::English);
    f.ToggleAutoLockOfLockedProgram();
    EXPECT_EQ(tray.Notices.back(),
              "This program cannot be added to the auto-lock list: the settings file's encoding cannot hold its name.");
    EXPECT_EQ(f.AutoLocks().Programs().size(), 1u);
    f.Destroy();
    // The missing default values are added after the original text, so just the beginning is
    // compared.
    EXPECT_EQ(FileBytes(ini).substr(0, original.size()), original);
    EXPECT_EQ(FileBytes(ini).find("?"), std::string::npos);
}

}  // namespace
// This test and the next stand outside the unnamed namespace but can use its names, which are
// visible to the rest of the source file.
TEST_F(MainFormTest, ALockCommandAnswersWhetherALockIsInForceBeforeAnyBox) {
    form->Create();
    lockOs.Titles[0x100] = "Game";
    struct Case {
        const char* Name;
        WindowId Foreground;
        bool Panel;  // what is in front is no program's window
        const char* TitleHeight;
        bool Holds;  // something on this desktop holds the cursor
        ControlCommand Command;
        CommandOutcome Answer;
        bool Locked;
    };
    const auto lock = ControlCommand::Lock, toggle = ControlCommand::Toggle;
    // A title inset of 900 puts the top edge at 100 + 3 + 900 = 1003, below the bottom edge at
    // 697, so no area is left. Lock and Toggle can be mixed here because each case starts
    // unlocked.
    const Case cases[] = {
        {"a window in front", 0x100, false, "20", true, lock, CommandOutcome::Done, true},
        {"toggled on", 0x100, false, "20", true, toggle, CommandOutcome::Done, true},
        {"nothing in front", 0, false, "20", true, lock, CommandOutcome::NoWindow, false},
        {"only a panel in front", 0x100, true, "20", true, toggle, CommandOutcome::NoWindow, false},
        {"insets too large", 0x100, false, "900", true, lock, CommandOutcome::InsetsTooLarge, false},
        {"no desktop backend", 0x100, false, "20", false, lock, CommandOutcome::CannotHoldCursor, false},
        {"an inset that is no number", 0x100, false, "abc", true, toggle, CommandOutcome::InvalidInset, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A lock left by the case before would make Toggle release it and Lock answer Done without
        // trying.
        if (form->Lock().LockedWindow() != 0) form->ToggleLock();
        lockOs.Foreground = c.Foreground;
        lockOs.Unlockable.clear();
        if (c.Panel) lockOs.Unlockable.insert(c.Foreground);
        lockOs.Holds = c.Holds;
        controls.TH = c.TitleHeight;
        log.clear();
        std::vector<std::string> order;
        form->OnControlCommand(c.Command, [&](CommandOutcome outcome) {
            order.push_back("answer " + std::string(OutcomeName(outcome)));
            EXPECT_EQ(outcome, c.Answer);
        });
        for (const std::string& call : log) {
            if (call.rfind("ExceptionBox", 0) == 0) order.push_back("box");
        }
        EXPECT_EQ(form->Lock().LockedWindow() != 0, c.Locked);
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front().rfind("answer", 0), 0u);  // answered first, then any box
        EXPECT_EQ(controls.LockCaption, c.Locked ? "Game" : "无");
    }
    // A lock in force: --lock and --unlock each report success.
    lockOs.Foreground = 0x100;
    controls.TH = "20";
    EXPECT_EQ(test::SendCommand(*form, ControlCommand::Lock), CommandOutcome::Done);
    EXPECT_EQ(test::SendCommand(*form, ControlCommand::Lock), CommandOutcome::Done);
    EXPECT_EQ(test::SendCommand(*form, ControlCommand::Unlock), CommandOutcome::Done);
    EXPECT_EQ(test::SendCommand(*form, ControlCommand::Unlock), CommandOutcome::Done);
}

TEST_F(MainFormTest, WhereNothingHoldsTheCursorNoLockIsShownAndANoticeSaysWhy) {
    form->Create();
    lockOs.Foreground = 0x100;
    lockOs.Titles[0x100] = "Game";
    lockOs.Holds = false;
    for (Language language : {Language::Chinese, Language::English}) {
        form->ChooseLanguage(language);
        tray.Notices.clear();
        log.clear();
        form->ToggleLock();
        form->OnHotKey(HotKeySlot::Lock);
        EXPECT_EQ(form->Lock().LockedWindow(), 0u);
        // Two attempts, one by ToggleLock and one by the hot key, give the notice twice. The text
        // follows the language chosen just before.
        EXPECT_EQ(tray.Notices, std::vector<std::string>(2, Text(TextId::CannotHoldCursor, language)));
        EXPECT_EQ(controls.LockCaption, Text(TextId::NoLockedWindow, language));
        // No clip asked for, no locked icon, no timer.
        for (const std::string& call : log) {
            // ClipCursor matches with or without a rectangle, so a release would be caught as
            // well.
            EXPECT_EQ(call.find("ClipCursor"), std::string::npos) << call;
            EXPECT_EQ(call.find("ShowLockedIcon"), std::string::npos) << call;
            EXPECT_NE(call, "TimerOn");
        }
    }
}

}  // namespace quorvelle
