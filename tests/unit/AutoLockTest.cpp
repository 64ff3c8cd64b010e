#include <gtest/gtest.h>

#include <functional>

#include "lock/AutoLock.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

constexpr WindowId kGame = 0x100;
constexpr WindowId kGame2 = 0x110;  // a second window of the same program
constexpr WindowId kEditor = 0x200;
constexpr WindowId kSecret = 0x300;  // a process we may not inspect
const Rect kGameRect{100, 100, 900, 700};
const Rect kGameClient{108, 131, 892, 692};

TEST(ProgramBaseName, TheLastPartOfEitherSystemsPath) {
    const struct {
        const char* Path;
        const char* Name;
    } cases[] = {
        {R"(C:\Games\Diablo II\Game.exe)", "Game.exe"},
        {"/usr/lib/wine/wine64-preloader", "wine64-preloader"},
        {"Z:/home/me/game.exe", "game.exe"},
        {"game.exe", "game.exe"},
        {"", ""},
        {"C:\\Games\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramBaseName(c.Path), c.Name) << c.Path;
    }
}

// The lock and the auto-lock on a system of their own, listening as the
// form listens.
struct Desk : LockListener {
    test::CallLog log;
    test::FakeLockOs os{log};
    test::FakeControls controls{log};
    test::FakeProgramOs programs;
    test::ViewedLock lock{os, controls, controls};
    AutoLock autoLock{lock, os, programs};

    Desk() {
        lock.SetListener(this);
        for (WindowId w : {kGame, kGame2, kEditor, kSecret}) os.Rects[w] = kGameRect;
        os.Clients[kGame] = kGameClient;
        os.Clients[kGame2] = kGameClient;
        programs.Programs = {{kGame, "Game.exe"}, {kGame2, "Game.exe"}, {kEditor, "notepad.exe"}};
        autoLock.SetPrograms({{"game.exe", ClipMode::Client}, {"other.exe", ClipMode::Monitor}});
    }
    void LockStarted(WindowId window, const std::string&) override { autoLock.LockStarted(window); }
    void LockEnded(WindowId window, LockEnd how) override { autoLock.LockEnded(window, how); }
    int insetNotices = 0;
    void InsetsTooLarge(WindowId) override { ++insetNotices; }

    // A window comes in front, reported as the form reports it.
    Failure Front(WindowId window) {
        os.Foreground = window;
        lock.ForegroundChanged(window);
        if (lock.LockedWindow() == 0) return autoLock.LockIfListed(window);
        return std::nullopt;
    }
    void Close(WindowId window) {
        os.Gone.insert(window);
        lock.WindowGone(window);
    }
};

TEST(AutoLock, ProgramsMatchWithoutRegardToAsciiCaseOnly) {
    Desk d;
    d.autoLock.SetPrograms({{"Game.exe", ClipMode::Client}, {"游戏.EXE", ClipMode::Monitor}});
    const struct {
        const char* Program;
        std::optional<ClipMode> Mode;
    } cases[] = {
        {"Game.exe", ClipMode::Client},
        {"GAME.EXE", ClipMode::Client},
        {"game.exe", ClipMode::Client},
        {"游戏.exe", ClipMode::Monitor},
        {"Game", std::nullopt},
        {"Game.exe ", std::nullopt},
        {"", std::nullopt},
        {"xGame.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.autoLock.ModeOf(c.Program), c.Mode) << c.Program;
    }
}

TEST(AutoLock, AListedWindowInFrontIsLockedInItsModeAndBehavesAsAnyLock) {
    Desk d;
    d.Front(kEditor);  // not listed
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    d.Front(kSecret);  // not inspectable: simply not matched
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    d.Front(kGame);
    EXPECT_EQ(d.lock.LockedWindow(), kGame);
    EXPECT_EQ(d.lock.LockedMode(), ClipMode::Client);
    EXPECT_EQ(d.os.SystemClip, kGameClient);
    EXPECT_EQ(d.autoLock.LockedProgram(), "Game.exe");
    EXPECT_TRUE(d.autoLock.LockedProgramListed());
    // Away frees, back holds, and another listed window does not take over.
    d.Front(kEditor);
    EXPECT_EQ(d.os.SystemClip, std::nullopt);
    d.Front(kGame2);
    EXPECT_EQ(d.lock.LockedWindow(), kGame);
    d.Front(kGame);
    EXPECT_EQ(d.os.SystemClip, kGameClient);
    // It ends when the window closes; the next listed one in front is locked.
    d.Close(kGame);
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    EXPECT_EQ(d.autoLock.LockedProgram(), "");
    d.Front(kGame2);
    EXPECT_EQ(d.lock.LockedWindow(), kGame2);
}

TEST(AutoLock, TheUsersReleaseHoldsUntilThatWindowCloses) {
    Desk d;
    d.Front(kGame);
    d.lock.ToggleLock();  // Ctrl+L: released
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    EXPECT_EQ(d.os.SystemClip, std::nullopt);
    for (WindowId w : {kEditor, kGame, kEditor, kGame}) d.Front(w);
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    // Another window of the program is not freed by it.
    d.Front(kGame2);
    EXPECT_EQ(d.lock.LockedWindow(), kGame2);
    d.lock.ToggleLock();
    // Ctrl+L on a freed window takes an ordinary lock, in the chosen mode.
    d.Front(kGame);
    d.lock.ToggleLock();
    EXPECT_EQ(d.lock.LockedWindow(), kGame);
    EXPECT_EQ(d.lock.LockedMode(), ClipMode::Window);
    d.lock.ToggleLock();
    // Once closed, the handle is forgotten: the system may give it out again.
    d.os.Gone.insert(kGame);
    d.Front(kEditor);
    d.os.Gone.erase(kGame);
    d.Front(kGame);
    EXPECT_EQ(d.lock.LockedWindow(), kGame);
    EXPECT_TRUE(d.autoLock.Freed().count(kGame2));
    EXPECT_FALSE(d.autoLock.Freed().count(kGame));
}

TEST(AutoLock, ALockInForceOrAnEmptyListAsksNothing) {
    Desk d;
    d.Front(kEditor);
    d.lock.ToggleLock();  // the editor, by hand
    d.programs.Calls = 0;
    d.Front(kGame);
    EXPECT_EQ(d.lock.LockedWindow(), kEditor);
    EXPECT_EQ(d.programs.Calls, 0);
    d.lock.ToggleLock();
    d.autoLock.SetPrograms({});
    d.programs.Calls = 0;
    d.Front(kGame);
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    EXPECT_EQ(d.programs.Calls, 0);
    EXPECT_TRUE(d.autoLock.Freed().empty());  // a release off the list frees nothing for later
}

TEST(AutoLock, ALockThatFailsShowsItsErrorOnceNotOnEveryReturn) {
    Desk d;
    d.autoLock.SetPrograms({{"game.exe", ClipMode::Window}});
    d.controls.TH = "abc";
    d.lock.HandInsets();
    const Failure failed = d.Front(kGame);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Message, "'abc' is not a valid integer value");
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
    EXPECT_FALSE(d.Front(kEditor));
    EXPECT_FALSE(d.Front(kGame));
    EXPECT_EQ(d.lock.LockedWindow(), 0u);
}

TEST(AutoLock, AWindowThatCannotBeLockedIsNotLockedNorAskedAgain) {
    struct Case {
        const char* Name;
        std::function<void(Desk&)> Make;
        int Notices;
    };
    const Case cases[] = {
        {"insets larger than the window",
         [](Desk& d) {
             d.controls.TH = "600";
             d.lock.HandInsets();
         },
         1},
        {"a panel or one of ours", [](Desk& d) { d.os.Unlockable = {kGame}; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Desk d;
        d.autoLock.SetPrograms({{"game.exe", ClipMode::Window}});
        c.Make(d);
        for (WindowId w : {kGame, kEditor, kGame, kEditor, kGame}) d.Front(w);
        EXPECT_EQ(d.lock.LockedWindow(), 0u);
        EXPECT_EQ(d.insetNotices, c.Notices);
        EXPECT_EQ(d.os.ClipCalls, 0);
        // Another window of the program is locked as ever.
        d.Front(kGame2);
        EXPECT_EQ(d.lock.LockedWindow(), c.Notices == 0 ? kGame2 : 0u);
    }
}

TEST(AutoLock, TheCheckItemListsOrUnlistsTheLockedProgram) {
    Desk d;
    EXPECT_FALSE(d.autoLock.ToggleLockedProgram());  // no lock in force
    d.Front(kEditor);
    d.lock.SetClipMode(ClipMode::Monitor);
    d.lock.ToggleLock();
    EXPECT_FALSE(d.autoLock.LockedProgramListed());
    EXPECT_TRUE(d.autoLock.ToggleLockedProgram());
    EXPECT_TRUE(d.autoLock.LockedProgramListed());
    EXPECT_EQ(d.autoLock.Programs().back(), (AutoLockProgram{"notepad.exe", ClipMode::Monitor}));
    // A listed program's release is the user's way out, whoever took the lock.
    d.lock.ToggleLock();
    d.Front(kGame);
    d.Front(kEditor);
    EXPECT_EQ(d.lock.LockedWindow(), kGame);
    // Unlisted by any spelling of the name.
    d.Front(kGame);
    EXPECT_TRUE(d.autoLock.ToggleLockedProgram());
    EXPECT_EQ(d.autoLock.Programs(),
              (std::vector<AutoLockProgram>{{"other.exe", ClipMode::Monitor}, {"notepad.exe", ClipMode::Monitor}}));
    EXPECT_EQ(d.lock.LockedWindow(), kGame);  // the lock in force stays
    // A locked window whose program cannot be known has no item to toggle.
    d.lock.ToggleLock();
    d.Front(kSecret);
    d.lock.ToggleLock();
    EXPECT_EQ(d.lock.LockedWindow(), kSecret);
    EXPECT_FALSE(d.autoLock.ToggleLockedProgram());
}

TEST(AutoLock, TheSystemIsToldWhetherTheListHasANameOnEveryChange) {
    Desk d;
    EXPECT_EQ(d.programs.Listed, true);
    d.autoLock.SetPrograms({});
    EXPECT_EQ(d.programs.Listed, false);
    // The check item lists the first name, and unlisting it empties the list.
    d.Front(kGame);
    d.lock.ToggleLock();
    EXPECT_TRUE(d.autoLock.ToggleLockedProgram());
    EXPECT_EQ(d.programs.Listed, true);
    EXPECT_TRUE(d.autoLock.ToggleLockedProgram());
    EXPECT_EQ(d.programs.Listed, false);
    d.autoLock.SetPrograms({{"game.exe", ClipMode::Client}});
    EXPECT_EQ(d.programs.Listed, true);
}

}  // namespace
}  // namespace quorvelle
