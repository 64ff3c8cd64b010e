/*
 * Runs rows of key events through a HeldKey and compares each answer, then the state left at the
 * end. A release alone does not end a hold: it only makes the end possible, and Settle decides
 * once the batch is over. A press of the same key before Settle takes the release back, which is
 * how auto-repeat keeps a hold alive.
 */
#include <gtest/gtest.h>

#include "linux/keys/HeldKey.h"

namespace quorvelle::keys {
namespace {

// One event after another, each with what it must answer; Settle runs where
// the events at hand end.
enum class Ev { Press, Release, Settle };
struct Step {
    Ev What;
    // Settle takes no key, so its rows carry 0 here and the code is not read.
    Keycode Code;
    bool Answer;  // Press: a hold starts; Release: may end it; Settle: it ended
};

// Traced for a repeat: Press 41 starts the hold, Release 41 may end it, Press 41 answers false
// because the hold never stopped, and Settle answers false as well.
TEST(HeldKey, AutoRepeatIsNoReleaseAndTheRealReleaseEndsTheHold) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts with nothing held.
        HeldKey key;
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const Step& s = c.Steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            switch (s.What) {
                case Ev::Press:
                    EXPECT_EQ(key.Press(s.Code), s.Answer);
                    break;
                case Ev::Release:
                    EXPECT_EQ(key.Release(s.Code), s.Answer);
                    break;
                case Ev::Settle:
                    EXPECT_EQ(key.Settle(), s.Answer);
                    break;
            }
        }
        EXPECT_EQ(key.Held(), c.HeldAfter);
    }
}

}  // namespace
}  // namespace quorvelle::keys
