#include <gtest/gtest.h>

#include "Fakes.h"
#include "lock/CursorLock.h"

namespace quorvelle {
namespace {

constexpr WindowId kGame = 0x100;
constexpr WindowId kOther = 0x200;
const Rect kGameRect{100, 100, 900, 700};
const Rect kGameClip{103, 123, 897, 697};
const Rect kDesktop{0, 0, 1024, 768};

class CursorLockTest : public ::testing::Test {
protected:
    test::CallLog log;
    test::FakeLockOs os{log};
    test::FakeControls controls{log};
    CursorLock lock{os, controls};

    void SetUp() override {
        os.Rects[kGame] = kGameRect;
        os.Rects[kOther] = {0, 0, 10, 10};
        os.Titles[kGame] = "Diablo II";
        os.Desktop = kDesktop;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) lock.OnLockTick();
    }
    // Locks onto the game, clearing the clip record.
    void LockGame() {
        os.Foreground = kGame;
        lock.ToggleLock();
        os.Clips.clear();
    }
};

TEST_F(CursorLockTest, LockRecordsTheForegroundWindowAndClipsOnlyFromTheFirstTick) {
    LockGame();
    EXPECT_EQ(lock.LockedWnd(), kGame);
    EXPECT_EQ(controls.LockCaption, "Diablo II");
    EXPECT_TRUE(controls.TimerOn);
    EXPECT_EQ(lock.TitleHeightPx(), 20);
    EXPECT_EQ(lock.BorderWidthPx(), 3);
    EXPECT_TRUE(os.Clips.empty());

    Ticks(1);
    ASSERT_EQ(os.Clips.size(), 1u);
    EXPECT_EQ(os.Clips[0], kGameClip);
    EXPECT_EQ(lock.ApplyTicks(), 1);
}

TEST_F(CursorLockTest, SettlesOnTheEleventhApplyingTickThenStaysQuiet) {
    LockGame();
    Ticks(10);
    EXPECT_FALSE(lock.ClipSettled());
    EXPECT_EQ(lock.ApplyTicks(), 10);
    Ticks(1);
    EXPECT_TRUE(lock.ClipSettled());
    EXPECT_EQ(lock.ApplyTicks(), 0);
    EXPECT_EQ(os.Clips.size(), 11u);
    Ticks(50);  // in front and settled: nothing, even if the clip was reset elsewhere
    EXPECT_EQ(os.Clips.size(), 11u);
}

TEST_F(CursorLockTest, ReleasesOnElevenTicksAfterLosingTheForegroundThenWaits) {
    LockGame();
    Ticks(11);
    os.Clips.clear();
    os.Foreground = kOther;
    Ticks(10);
    EXPECT_TRUE(lock.ClipSettled());
    EXPECT_EQ(lock.FreeTicks(), 10);
    Ticks(1);
    EXPECT_FALSE(lock.ClipSettled());
    EXPECT_EQ(lock.FreeTicks(), 0);
    ASSERT_EQ(os.Clips.size(), 11u);
    for (const Rect& r : os.Clips) EXPECT_EQ(r, kDesktop);
    Ticks(30);
    EXPECT_EQ(os.Clips.size(), 11u);
    // Back in front: applying again on the very next tick.
    os.Foreground = kGame;
    Ticks(1);
    ASSERT_EQ(os.Clips.size(), 12u);
    EXPECT_EQ(os.Clips.back(), kGameClip);
}

TEST_F(CursorLockTest, FollowsTheWindowWhileApplyingButNotAfterSettling) {
    LockGame();
    Ticks(3);
    os.Rects[kGame] = {200, 200, 600, 500};
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), (Rect{203, 223, 597, 497}));
    Ticks(7);
    ASSERT_TRUE(lock.ClipSettled());
    os.Rects[kGame] = {0, 0, 300, 300};
    Ticks(5);
    EXPECT_EQ(os.Clips.size(), 11u);
    EXPECT_EQ(lock.ClipRect(), (Rect{203, 223, 597, 497}));
}

TEST_F(CursorLockTest, LosingTheForegroundBeforeSettlingLeavesTheWindowClipAndResumesTheCount) {
    LockGame();
    Ticks(4);
    os.Foreground = kOther;
    Ticks(20);  // not settled: nothing runs, nothing is counted or reset
    EXPECT_EQ(os.Clips.size(), 4u);
    EXPECT_EQ(lock.ApplyTicks(), 4);
    os.Foreground = kGame;
    Ticks(6);
    EXPECT_FALSE(lock.ClipSettled());
    Ticks(1);
    EXPECT_TRUE(lock.ClipSettled());
    EXPECT_EQ(os.Clips.size(), 11u);
}

TEST_F(CursorLockTest, ReturningDuringTheReleaseCountDoesNotClipUntilTheCountPasses) {
    LockGame();
    Ticks(11);
    os.Clips.clear();
    os.Foreground = kOther;
    Ticks(5);
    os.Foreground = kGame;
    Ticks(10);  // settled and in front: nothing, the full-screen clip stays
    EXPECT_EQ(os.Clips.size(), 5u);
    EXPECT_EQ(lock.FreeTicks(), 5);
    os.Foreground = kOther;
    Ticks(6);  // the count resumes from 5 and flips on the 11th
    EXPECT_FALSE(lock.ClipSettled());
    EXPECT_EQ(os.Clips.size(), 11u);
    os.Foreground = kGame;
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), kGameClip);
}

TEST_F(CursorLockTest, CountsCarryOverIntoTheNextLock) {
    LockGame();
    Ticks(4);
    lock.ToggleLock();  // release before settling
    EXPECT_EQ(lock.ApplyTicks(), 4);
    LockGame();
    Ticks(6);
    EXPECT_FALSE(lock.ClipSettled());
    Ticks(1);  // 11 - 4 = 7 ticks settle it
    EXPECT_TRUE(lock.ClipSettled());
}

TEST_F(CursorLockTest, ToggleReleasesToTheWholeDesktopAtOnce) {
    LockGame();
    Ticks(11);
    os.Clips.clear();
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWnd(), 0u);
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(controls.LockCaption, "无");
    EXPECT_FALSE(lock.ClipSettled());
    ASSERT_EQ(os.Clips.size(), 1u);
    EXPECT_EQ(os.Clips[0], kDesktop);
    EXPECT_EQ(lock.ClipRect(), kDesktop);
}

TEST_F(CursorLockTest, ReleaseRectIsWhateverThePlatformGivesForTheWholeDesktop) {
    os.Desktop = {-1920, 0, 1920, 1080};  // a monitor left of the primary one
    LockGame();
    Ticks(11);
    os.Foreground = kOther;
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), (Rect{-1920, 0, 1920, 1080}));
    lock.ToggleLock();
    EXPECT_EQ(os.Clips.back(), (Rect{-1920, 0, 1920, 1080}));
}

TEST_F(CursorLockTest, InsetsAreReadOnceAndNegativeOnesEnlargeTheClip) {
    controls.TH = "-10";
    controls.BW = "$A";
    LockGame();
    controls.TH = "999";  // edits while locked change nothing
    controls.BW = "abc";
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), (Rect{110, 100, 890, 690}));
    controls.TH = "-20";
    controls.BW = "-5";
    lock.ToggleLock();
    LockGame();
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), (Rect{95, 75, 905, 705}));
}

TEST_F(CursorLockTest, ExtremeInsetsWrapInsteadOfFailing) {
    controls.TH = "2147483647";
    controls.BW = "2147483647";
    LockGame();
    Ticks(1);
    ASSERT_EQ(os.Clips.size(), 1u);
    EXPECT_EQ(os.Clips[0].Left, static_cast<std::int32_t>(100u + 2147483647u));
}

TEST_F(CursorLockTest, InvalidInsetLeavesNoLockAndNoClip) {
    struct Case {
        const char* TH;
        const char* BW;
        const char* Message;
        std::int32_t TitleHeightAfter;
    };
    const Case cases[] = {
        {"abc", "3", "'abc' is not a valid integer value", 0},
        {"", "3", "'' is not a valid integer value", 0},
        {"25", "3px", "'3px' is not a valid integer value", 25},  // the title height is already taken
    };
    for (const auto& c : cases) {
        test::CallLog caseLog;
        test::FakeLockOs caseOs{caseLog};
        test::FakeControls caseControls{caseLog};
        CursorLock caseLock{caseOs, caseControls};
        caseOs.Foreground = kGame;
        caseControls.TH = c.TH;
        caseControls.BW = c.BW;
        caseControls.LockCaption = "before";
        try {
            caseLock.ToggleLock();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_EQ(caseLock.LockedWnd(), 0u);
        EXPECT_FALSE(caseControls.TimerOn);
        EXPECT_FALSE(caseLock.ClipSettled());
        EXPECT_EQ(caseControls.LockCaption, "before");
        EXPECT_EQ(caseLock.TitleHeightPx(), c.TitleHeightAfter);
        EXPECT_EQ(caseLock.ClipRect(), Rect{});
        EXPECT_TRUE(caseOs.Clips.empty());
        EXPECT_EQ(caseOs.ForegroundCalls, 0);
    }
}

TEST_F(CursorLockTest, InvalidInsetsNeverPreventUnlocking) {
    LockGame();
    controls.TH = "abc";
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWnd(), 0u);
    EXPECT_EQ(os.Clips.back(), kDesktop);
}

TEST_F(CursorLockTest, NoTimerRecordsTheLockButTicksNothing) {
    controls.TimerFails = true;
    os.Foreground = kGame;
    EXPECT_THROW(
        {
            try {
                lock.ToggleLock();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Not enough timers available");
                throw;
            }
        },
        Exception);
    EXPECT_EQ(lock.LockedWnd(), kGame);
    EXPECT_EQ(controls.LockCaption, "Diablo II");
    EXPECT_FALSE(lock.TimerEnabled());
    controls.TimerFails = false;
    lock.ToggleLock();  // off, then on again with a timer
    lock.ToggleLock();
    EXPECT_TRUE(lock.TimerEnabled());
}

TEST_F(CursorLockTest, LockWithNoForegroundWindowTicksNothingAndLocksAgainNext) {
    os.Foreground = 0;
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWnd(), 0u);
    EXPECT_TRUE(controls.TimerOn);
    EXPECT_EQ(controls.LockCaption, "");
    Ticks(30);
    EXPECT_TRUE(os.Clips.empty());
    EXPECT_EQ(lock.ClipRect(), Rect{});
    os.Foreground = kGame;
    lock.ToggleLock();  // still unlocked, so this takes a lock
    EXPECT_EQ(lock.LockedWnd(), kGame);
}

TEST_F(CursorLockTest, LockingOwnWindowAndLongTitlesComeFromThePlatform) {
    constexpr WindowId kOwn = 0x1234;
    os.Rects[kOwn] = {10, 10, 299, 244};
    os.Titles[kOwn] = std::string(254, 'T');
    os.Foreground = kOwn;
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWnd(), kOwn);
    EXPECT_EQ(controls.LockCaption, std::string(254, 'T'));
    Ticks(1);
    EXPECT_EQ(os.Clips.back(), (Rect{13, 33, 296, 241}));
}

TEST_F(CursorLockTest, ExitReleasesALockInForceAndStopsTheTimer) {
    LockGame();
    Ticks(3);
    lock.ReleaseAtExit();
    EXPECT_EQ(lock.LockedWnd(), 0u);
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(os.Clips.back(), kDesktop);

    os.Clips.clear();
    lock.ReleaseAtExit();  // nothing in force: no clip
    EXPECT_TRUE(os.Clips.empty());

    os.Foreground = 0;  // a "lock" on no window still has its timer running
    lock.ToggleLock();
    lock.ReleaseAtExit();
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_TRUE(os.Clips.empty());
}

TEST_F(CursorLockTest, TenThousandCyclesLeaveNoTimerRunning) {
    for (int i = 0; i < 10000; ++i) {
        LockGame();
        Ticks(i % 13);
        lock.ToggleLock();
    }
    EXPECT_EQ(lock.LockedWnd(), 0u);
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_FALSE(lock.TimerEnabled());
}

}  // namespace
}  // namespace quorvelle
