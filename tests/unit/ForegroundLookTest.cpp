#include <gtest/gtest.h>

#include "lock/ForegroundLook.h"

namespace quorvelle {
namespace {

constexpr WindowId kGame = 0x100;
constexpr WindowId kEditor = 0x200;

using Events = ForegroundWatch::Events;

// A watch that has learned what `events` says of the system's events.
ForegroundWatch Learned(Events events) {
    ForegroundWatch watch;
    watch.Start(kEditor);
    if (events == Events::Work) watch.Reported(kGame);
    if (events == Events::Silent) {
        watch.Looked(kGame);
        watch.Looked(kGame);
    }
    return watch;
}

TEST(ForegroundWatch, TheLookForWhatIsKnownOfTheEventsTheLockAndTheList) {
    const struct {
        Events Known;
        bool Locked;
        bool Listed;
        ForegroundLook Look;
    } cases[] = {
        // Events that work need no look, whatever else holds.
        {Events::Work, false, false, ForegroundLook::None},
        {Events::Work, false, true, ForegroundLook::None},
        {Events::Work, true, false, ForegroundLook::None},
        {Events::Work, true, true, ForegroundLook::None},
        // Unlocked with no name listed, nothing waits on a change in front.
        {Events::Unknown, false, false, ForegroundLook::None},
        {Events::Silent, false, false, ForegroundLook::None},
        // A listed program is found at the slow pace.
        {Events::Unknown, false, true, ForegroundLook::Slow},
        {Events::Silent, false, true, ForegroundLook::Slow},
        // A lock learns at the slow pace, and follows at the fast one where
        // the events are silent.
        {Events::Unknown, true, false, ForegroundLook::Slow},
        {Events::Unknown, true, true, ForegroundLook::Slow},
        {Events::Silent, true, false, ForegroundLook::Fast},
        {Events::Silent, true, true, ForegroundLook::Fast},
    };
    for (const auto& c : cases) {
        ForegroundWatch watch = Learned(c.Known);
        ASSERT_EQ(watch.EventsKnown(), c.Known);
        watch.SetLocked(c.Locked);
        watch.SetProgramsListed(c.Listed);
        EXPECT_EQ(watch.Look(), c.Look) << static_cast<int>(c.Known) << " locked " << c.Locked << " listed "
                                        << c.Listed;
    }
}

TEST(ForegroundWatch, AChangeNoEventConfirmsWithinALookMakesTheEventsSilent) {
    ForegroundWatch watch;
    watch.Start(kEditor);
    watch.SetLocked(true);
    EXPECT_FALSE(watch.Looked(kEditor));  // nothing changed: nothing learned
    EXPECT_EQ(watch.EventsKnown(), Events::Unknown);
    EXPECT_TRUE(watch.Looked(kGame));  // a change, reported by the look
    EXPECT_EQ(watch.EventsKnown(), Events::Unknown);
    EXPECT_FALSE(watch.Looked(kGame));  // no event came for it since
    EXPECT_EQ(watch.EventsKnown(), Events::Silent);
    EXPECT_EQ(watch.Look(), ForegroundLook::Fast);
    // The fast look reports every change from here on.
    EXPECT_TRUE(watch.Looked(kEditor));
    EXPECT_FALSE(watch.Looked(kEditor));
    EXPECT_TRUE(watch.Looked(kGame));
}

TEST(ForegroundWatch, AnEventAfterTheLookFoundItsChangeShowsTheEventsWork) {
    ForegroundWatch watch;
    watch.Start(kEditor);
    watch.SetLocked(true);
    EXPECT_TRUE(watch.Looked(kGame));
    watch.Reported(kGame);  // late, but within the look
    EXPECT_EQ(watch.EventsKnown(), Events::Work);
    EXPECT_EQ(watch.Look(), ForegroundLook::None);
    // What the events reported is no change for a look.
    EXPECT_FALSE(watch.Looked(kGame));
}

TEST(ForegroundWatch, EventsThatComeAtLastEndTheFastLook) {
    ForegroundWatch watch = Learned(Events::Silent);
    watch.SetLocked(true);
    ASSERT_EQ(watch.Look(), ForegroundLook::Fast);
    watch.Reported(kEditor);
    EXPECT_EQ(watch.Look(), ForegroundLook::None);
}

TEST(ForegroundWatch, ALookThatReportsItselfMovesWhatIsInFront) {
    ForegroundWatch watch = Learned(Events::Silent);
    EXPECT_EQ(watch.InFront(), kGame);
    watch.Followed(kEditor);
    EXPECT_EQ(watch.InFront(), kEditor);
    EXPECT_FALSE(watch.Looked(kEditor));  // no change for the next look
    EXPECT_TRUE(watch.Looked(kGame));
    EXPECT_EQ(watch.EventsKnown(), Events::Silent);
}

TEST(ForegroundWatch, TheLockAndTheListMoveTheLookBothWays) {
    ForegroundWatch watch = Learned(Events::Silent);
    EXPECT_EQ(watch.Look(), ForegroundLook::None);
    watch.SetProgramsListed(true);
    EXPECT_EQ(watch.Look(), ForegroundLook::Slow);
    watch.SetLocked(true);
    EXPECT_EQ(watch.Look(), ForegroundLook::Fast);
    watch.SetProgramsListed(false);
    EXPECT_EQ(watch.Look(), ForegroundLook::Fast);
    watch.SetLocked(false);
    EXPECT_EQ(watch.Look(), ForegroundLook::None);
}

}  // namespace
}  // namespace quorvelle
