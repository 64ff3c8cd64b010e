/*
 * Checks that an Fd owns one descriptor: it closes it at the end of its scope or on assignment,
 * and hands it on by move or Release.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "linux/Fd.h"

namespace quorvelle {
namespace {

// F_GETFD fails on a number that is not open.
bool Open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int NewDescriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(Fd, ClosesWhenItsHolderGoesAndOnlyOnceAfterAMove) {
    int raw = -1;
    {
        Fd first(NewDescriptor());
        raw = first.Get();
        ASSERT_TRUE(Open(raw));
        Fd second(std::move(first));
        EXPECT_FALSE(first.Valid());  // NOLINT(bugprone-use-after-move): a moved-from holder holds nothing
        EXPECT_EQ(second.Get(), raw);
        Fd third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), raw);
        EXPECT_TRUE(Open(raw));
    }
    EXPECT_FALSE(Open(raw));
}

TEST(Fd, AssignmentClosesTheOneHeldAndReleaseHandsItOver) {
    Fd held(NewDescriptor());
    const int replaced = held.Get();
    // The new descriptor is opened before the old one closes, so the replaced number cannot be
    // reused here.
    held = Fd(NewDescriptor());
    EXPECT_FALSE(Open(replaced));
    const int released = held.Release();
    EXPECT_FALSE(held.Valid());
    EXPECT_TRUE(Open(released));
    ::close(released);
}

}  // namespace
}  // namespace quorvelle
