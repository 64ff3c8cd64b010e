#include <gtest/gtest.h>

#include "linux/x11/X11StartQueries.h"

namespace quorvelle::x11 {
namespace {

TEST(X11StartQueries, AVersionReachesWhatItEqualsOrPasses) {
    struct Case {
        ExtensionVersion server;
        ExtensionVersion wanted;
        bool reaches;
    };
    const Case cases[] = {
        {{5, 0}, kBarriersVersion, true},   // barriers came with XFixes 5
        {{4, 9}, kBarriersVersion, false},  // a minor number never makes up for the major
        {{6, 0}, kBarriersVersion, true},  {{2, 0}, kXInput2Version, true},
        {{1, 5}, kXInput2Version, false},  {{2, 4}, kXInput2Version, true},
        {{1, 5}, kMonitorsVersion, true},  // monitors came with RandR 1.5
        {{1, 4}, kMonitorsVersion, false}, {{1, 6}, kMonitorsVersion, true},
        {{2, 0}, kMonitorsVersion, true},   // a later major with a smaller minor
        {{0, 0}, kMonitorsVersion, false},  // what an unanswered question leaves
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reaches(c.server, c.wanted), c.reaches)
            << c.server.Major << "." << c.server.Minor << " against " << c.wanted.Major << "." << c.wanted.Minor;
    }
}

}  // namespace
}  // namespace quorvelle::x11
