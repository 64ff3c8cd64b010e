/*
 * Drives HoldTracker through tables of presses, releases, settles and polls, checking every answer
 * and whether a key is still held at the end. A release of the held key does not end the hold by
 * itself: a press of the same key before the next settle takes it back, and otherwise the settle
 * ends it. Polling is the other way to an end, from the key's state alone. Steps in a case build
 * on one another, while each case has a tracker of its own.
 */
#include <gtest/gtest.h>

#include "hotkeys/HoldTracker.h"

namespace quorvelle {
namespace {

// One event after another, each with what it must answer; Settle runs where
// the events at hand end (X11). Poll reads the held key's state where no
// release is reported (Windows): its Code is 1 for down, 0 for up.
enum class Ev { Press, Release, Settle, Poll };
// Code is the key for Press and Release. Settle takes no argument, so its rows just carry 0.
struct Step {
    Ev What;
    std::uint32_t Code;
    bool Answer;  // Press: a hold starts; Release: may end it; Settle and Poll: it ended
};

TEST(HoldTracker, AutoRepeatIsNoReleaseAndTheRealReleaseEndsTheHold) {
    const struct {
        const char* Name;
        std::vector<Step> Steps;
        bool HeldAfter;
    } cases[] = {
        {"press and release", {{Ev::Press, 41, true}, {Ev::Release, 41, true}, {Ev::Settle, 0, true}}, false},
        {"detectable repeat: presses only",
         {{Ev::Press, 41, true}, {Ev::Press, 41, false}, {Ev::Press, 41, false}, {Ev::Settle, 0, false}},
         true},
        {"a repeat's release taken back by its press in the same batch",
         {{Ev::Press, 41, true},
          {Ev::Release, 41, true},
          {Ev::Press, 41, false},
          {Ev::Settle, 0, false},
          {Ev::Release, 41, true},
          {Ev::Press, 41, false},
          {Ev::Settle, 0, false}},
         true},
        {"then the real release",
         {{Ev::Press, 41, true},
          {Ev::Release, 41, true},
          {Ev::Press, 41, false},
          {Ev::Settle, 0, false},
          {Ev::Release, 41, true},
          {Ev::Settle, 0, true}},
         false},
        {"another key's release is not the held key's",
         {{Ev::Press, 41, true}, {Ev::Release, 37, false}, {Ev::Settle, 0, false}},
         true},
        {"a release with nothing held", {{Ev::Release, 41, false}, {Ev::Settle, 0, false}}, false},
        {"held again after a hold ended",
         {{Ev::Press, 41, true}, {Ev::Release, 41, true}, {Ev::Settle, 0, true}, {Ev::Press, 41, true}},
         true},
        {"polled: down and down, then up ends it",
         {{Ev::Press, 0x78, true},
          {Ev::Poll, 1, false},
          {Ev::Press, 0x78, false},
          {Ev::Poll, 1, false},
          {Ev::Poll, 0, true}},
         false},
        {"polled with nothing held ends nothing", {{Ev::Poll, 0, false}, {Ev::Poll, 1, false}}, false},
        {"polled: held again after it came up",
         {{Ev::Press, 0x10, true}, {Ev::Poll, 0, true}, {Ev::Press, 0x10, true}, {Ev::Poll, 1, false}},
         true},
        {"no key is no hold", {{Ev::Press, 0, false}, {Ev::Settle, 0, false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HoldTracker key;
        // In "then the real release", the first release answers true, the press that follows
        // answers false because it starts no new hold, and the settle answers false. The second
        // release has no press after it, so its settle answers true.
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const Step& s = c.Steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            switch (s.What) {
                case Ev::Press:
                    // A press answers true only when it starts a hold: repeats give false, and so
                    // does code 0, which is no key.
                    EXPECT_EQ(key.Press(s.Code), s.Answer);
                    break;
                case Ev::Release:
                    EXPECT_EQ(key.Release(s.Code), s.Answer);
                    break;
                case Ev::Settle:
                    EXPECT_EQ(key.Settle(), s.Answer);
                    break;
                case Ev::Poll:
                    EXPECT_EQ(key.Poll(s.Code != 0), s.Answer);
                    break;
            }
        }
        // Needed besides the answers: a settle or poll that gives false may mean a key still held
        // or none at all.
        EXPECT_EQ(key.Held(), c.HeldAfter);
    }
}

}  // namespace
}  // namespace quorvelle
