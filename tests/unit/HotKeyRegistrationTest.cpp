/*
 * Two registrations, show and lock, run against one fake system that logs its calls and remembers
 * the codes held. Register gives up the slot's earlier key before it asks for the new one, and
 * holds nothing if the request is refused. Unregister reaches the system only while a key is held.
 */
#include <gtest/gtest.h>

#include "hotkeys/HotKeyRegistration.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

class HotKeyRegistrationTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the log outlives the fake that
    // writes to it, and the fake outlives the registrations that call it.
    test::CallLog log;
    test::FakeHotKeyOs os{log};
    HotKeyRegistration show{os, HotKeySlot::Show};
    HotKeyRegistration lock{os, HotKeySlot::Lock};
};

TEST_F(HotKeyRegistrationTest, RegisteringAgainReleasesTheSlotFirst) {
    EXPECT_TRUE(show.Register(kDefaultShowKey));
    EXPECT_TRUE(show.Register(0x4057));  // Ctrl+W
    EXPECT_EQ(log, (test::CallLog{"Register(Show,16465)", "Unregister(Show)", "Register(Show,16471)"}));
    EXPECT_EQ(os.Registered, (std::map<HotKeySlot, HotKeyCode>{{HotKeySlot::Show, 0x4057}}));
}

TEST_F(HotKeyRegistrationTest, UnregisterReleasesOnceOnly) {
    show.Register(kDefaultShowKey);
    show.Unregister();
    show.Unregister();  // nothing held: nothing released
    EXPECT_EQ(log, (test::CallLog{"Register(Show,16465)", "Unregister(Show)"}));
    EXPECT_FALSE(show.Held());
}

TEST_F(HotKeyRegistrationTest, ARefusedKeyHoldsNothingAndSaysSo) {
    os.HeldElsewhere.insert(kDefaultLockKey);
    show.Register(kDefaultShowKey);
    EXPECT_FALSE(lock.Register(kDefaultShowKey));  // the same combination twice: only the first
    EXPECT_TRUE(lock.Refused());
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.Register(kDefaultLockKey));  // another program's
    EXPECT_TRUE(lock.Refused());
    log.clear();
    lock.Unregister();  // a refused key is not released
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(lock.Refused());
    EXPECT_TRUE(lock.Register(0x404B));
    EXPECT_FALSE(lock.Refused());
}

TEST_F(HotKeyRegistrationTest, TenThousandChangesLeaveOnlyTheLastRegistrations) {
    for (int i = 0; i < 10000; ++i) {
        show.Register(static_cast<HotKeyCode>(0x4041 + i % 26));
        if (i % 3 == 0) show.Unregister();
        lock.Register(static_cast<HotKeyCode>(0x8030 + i % 10));
    }
    // The last i is 9999, which divides by 3, so show was just released, while lock still holds
    // 0x8039 (0x8030 + 9999 % 10).
    EXPECT_EQ(os.Registered.size(), 1u);  // the last round released the show key
    show.Unregister();
    lock.Unregister();
    EXPECT_TRUE(os.Registered.empty());
}

}  // namespace
}  // namespace quorvelle
