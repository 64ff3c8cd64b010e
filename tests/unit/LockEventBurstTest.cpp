// The one event that stands for a burst of them.
#include <gtest/gtest.h>

#include <vector>

#include "lock/LockEventBurst.h"

namespace quorvelle {
namespace {

using E = LockEvent;

TEST(LockEventBurst, OneEventSaysItAllInTheOrderTheLockReadsThem) {
    // Watched and WatchedGone are the two arguments handed to Take; Stands is its expected answer,
    // nullopt when the burst has nothing to say.
    struct Case {
        const char* Name;
        std::vector<E> Events;
        bool Watched;
        bool WatchedGone;
        std::optional<E> Stands;
    };
    // The rank is window gone, display, foreground, move, whatever the order of arrival:
    // WindowGone added second still beats the DisplayChanged before it. With no window watched, a
    // move or a gone event counts for nothing, so the last case falls to ForegroundChanged.
    const Case cases[] = {
        {"nothing", {}, true, false, std::nullopt},
        {"a move alone", {E::WindowMoved}, true, false, E::WindowMoved},
        {"a move with no window watched", {E::WindowMoved}, false, false, std::nullopt},
        {"a move and a new window in front", {E::WindowMoved, E::ForegroundChanged}, true, false, E::ForegroundChanged},
        {"the display with the rest",
         {E::ForegroundChanged, E::DisplayChanged, E::WindowMoved},
         true,
         false,
         E::DisplayChanged},
        {"the window gone beats all",
         {E::DisplayChanged, E::WindowGone, E::ForegroundChanged},
         true,
         false,
         E::WindowGone},
        {"found gone by the platform", {E::WindowMoved}, true, true, E::WindowGone},
        {"gone with nothing watched is a foreground change",
         {E::WindowGone, E::ForegroundChanged},
         false,
         false,
         E::ForegroundChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LockEventBurst burst;
        for (std::size_t i = 0; i < c.Events.size(); ++i) {
            // Only the first of a burst asks the platform to run it.
            EXPECT_EQ(burst.Add(c.Events[i]), i == 0);
        }
        // WatchedGone alone is enough for WindowGone, even when the burst holds just a move. Take
        // also empties the burst.
        EXPECT_EQ(burst.Take(c.Watched, c.WatchedGone), c.Stands);
        EXPECT_TRUE(burst.Empty());
        EXPECT_EQ(burst.Take(c.Watched, c.WatchedGone), std::nullopt);  // each burst runs once
    }
}

}  // namespace
}  // namespace quorvelle
