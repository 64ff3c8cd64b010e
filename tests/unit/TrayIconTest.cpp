#include <gtest/gtest.h>

#include "Fakes.h"
#include "tray/TrayIcon.h"

namespace quorvelle {
namespace {

TEST(TrayIcon, ShowsWithItsTipAndComesBackOnlyWhileShown) {
    test::CallLog log;
    test::FakeTray os{log};
    TrayIcon icon{os};
    icon.HostRestarted();  // nothing shown yet: nothing to bring back
    icon.Remove();         // nor to remove
    EXPECT_TRUE(log.empty());

    icon.Show("Quorvelle");
    icon.HostRestarted();
    icon.Remove();
    icon.HostRestarted();  // removed: stays removed
    icon.Remove();
    EXPECT_EQ(log, (test::CallLog{"ShowIcon(Quorvelle)", "ShowIcon(Quorvelle)", "RemoveIcon"}));
    EXPECT_FALSE(icon.Shown());
}

}  // namespace
}  // namespace quorvelle
