#include <gtest/gtest.h>

#include "Fakes.h"
#include "hotkeys/HotKeyRegistration.h"

namespace quorvelle {
namespace {

class HotKeyRegistrationTest : public ::testing::Test {
protected:
    test::CallLog log;
    test::FakeHotKeyOs os{log};
    HotKeyRegistration show{os, "ShowKey"};
    HotKeyRegistration lock{os, "LockKey"};
};

TEST_F(HotKeyRegistrationTest, RegistersUnderTheAtomWithMappedModifiers) {
    show.Register(kDefaultShowKey);
    EXPECT_EQ(log, (test::CallLog{"GlobalFindAtom(ShowKey)", "GlobalAddAtom(ShowKey)",
                                  "RegisterHotKey(" + std::to_string(show.AtomValue()) + ",2,81)"}));
    ASSERT_NE(show.AtomValue(), 0u);
    EXPECT_EQ(os.Registered.at(show.AtomValue()).Key, 81u);

    log.clear();
    lock.Register(0xE02E);  // Shift+Ctrl+Alt+Del
    EXPECT_EQ(log.back(), "RegisterHotKey(" + std::to_string(lock.AtomValue()) + ",7,46)");
    EXPECT_NE(lock.AtomValue(), show.AtomValue());
}

TEST_F(HotKeyRegistrationTest, RegisteringAgainReleasesTheEarlierRegistrationFirst) {
    show.Register(kDefaultShowKey);
    const auto atom = show.AtomValue();
    log.clear();
    show.Register(0x4057);  // Ctrl+W
    const auto id = std::to_string(atom);
    EXPECT_EQ(log, (test::CallLog{"GlobalFindAtom(ShowKey)", "UnregisterHotKey(" + id + ")",
                                  "GlobalDeleteAtom(" + id + ")", "GlobalAddAtom(ShowKey)",
                                  "RegisterHotKey(" + std::to_string(show.AtomValue()) + ",2,87)"}));
    EXPECT_EQ(os.Registered.size(), 1u);
    EXPECT_EQ(os.Atoms.at("ShowKey").Refs, 1);
}

TEST_F(HotKeyRegistrationTest, UnregisterReleasesKeyAndAtomOnceOnly) {
    show.Register(kDefaultShowKey);
    show.Unregister();
    EXPECT_EQ(show.AtomValue(), 0u);
    EXPECT_TRUE(os.Registered.empty());
    EXPECT_TRUE(os.Atoms.empty());
    log.clear();
    show.Unregister();  // nothing held: nothing released
    EXPECT_TRUE(log.empty());
}

TEST_F(HotKeyRegistrationTest, AnAtomNameHeldByAnotherProgramIsSharedAndLeftToIt) {
    os.GlobalAddAtom("ShowKey");  // another program's reference
    log.clear();
    show.Register(kDefaultShowKey);
    // Found, but we hold nothing: no release, and registration goes on.
    EXPECT_EQ(log[0], "GlobalFindAtom(ShowKey)");
    EXPECT_EQ(log[1], "GlobalAddAtom(ShowKey)");
    EXPECT_EQ(os.Atoms.at("ShowKey").Refs, 2);
    show.Unregister();
    EXPECT_EQ(os.Atoms.at("ShowKey").Refs, 1);
}

TEST_F(HotKeyRegistrationTest, KeyByteZeroIsStillPassedWithItsModifiers) {
    show.Register(0x4000);
    EXPECT_EQ(log.back(), "RegisterHotKey(" + std::to_string(show.AtomValue()) + ",2,0)");
}

TEST_F(HotKeyRegistrationTest, TheSameCombinationTwiceWorksOnlyForTheFirst) {
    show.Register(kDefaultShowKey);
    lock.Register(kDefaultShowKey);
    EXPECT_EQ(os.Registered.size(), 1u);
    EXPECT_TRUE(os.Registered.count(show.AtomValue()));
}

TEST_F(HotKeyRegistrationTest, TenThousandChangesLeaveNothingBehind) {
    for (int i = 0; i < 10000; ++i) {
        show.Register(static_cast<TShortCut>(0x4041 + i % 26));
        if (i % 3 == 0) show.Unregister();
        lock.Register(static_cast<TShortCut>(0x8030 + i % 10));
    }
    EXPECT_EQ(os.Registered.size(), 1u);  // the last round released the show key
    EXPECT_EQ(os.Atoms.size(), 1u);
    show.Unregister();
    lock.Unregister();
    EXPECT_TRUE(os.Registered.empty());
    EXPECT_TRUE(os.Atoms.empty());
}

}  // namespace
}  // namespace quorvelle
