/*
 * Checks TrayIcon through a fake tray that logs each call it receives. Calls made before Show or
 * after Remove must log nothing, while a host restart repeats the icon last shown, locked or
 * plain.
 */
#include <gtest/gtest.h>

#include "tests/unit/Fakes.h"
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

TEST(TrayIcon, TheLockStateChangesThePictureAndTheTipOnlyWhileShown) {
    test::CallLog log;
    test::FakeTray os{log};
    TrayIcon icon{os};
    icon.ShowLocked("early");  // not shown yet: remembered only
    // Takes back the remembered lock, so the Show below starts with the plain icon.
    icon.ShowUnlocked();
    icon.Notify("nobody sees this");
    EXPECT_TRUE(log.empty());

    icon.Show("Quorvelle");
    icon.ShowLocked("Diablo II");
    EXPECT_EQ(icon.Tip(), "Quorvelle - 已锁定: Diablo II");
    // Must log the locked icon a second time, with the same tip, and not fall back to the plain
    // one.
    icon.HostRestarted();
    icon.ShowUnlocked();
    icon.ShowUnlocked();  // already plain: nothing to change
    icon.Notify("快捷键 Ctrl+L 无法注册");
    // An empty name still counts as locked, and the tip keeps its separator.
    icon.ShowLocked("");
    EXPECT_EQ(log, (test::CallLog{"ShowIcon(Quorvelle)", "ShowLockedIcon(Quorvelle - 已锁定: Diablo II)",
                                  "ShowLockedIcon(Quorvelle - 已锁定: Diablo II)", "ShowIcon(Quorvelle)",
                                  "Notice(Quorvelle,快捷键 Ctrl+L 无法注册)", "ShowLockedIcon(Quorvelle - 已锁定: )"}));
}

}  // namespace
}  // namespace quorvelle
