#include <gtest/gtest.h>

#include "tray/TrayMenu.h"

namespace quorvelle {
namespace {

using Kind = TrayMenuItem::Kind;

TEST(TrayMenu, ShowSeparatorAutostartSeparatorExitWithTheMarkAsRead) {
    for (bool autostart : {false, true}) {
        const TrayMenu menu = BuildTrayMenu(TrayMenuState{autostart});
        ASSERT_EQ(menu.size(), 5u);
        EXPECT_EQ(menu[0], MenuCommand(TrayMenuId::ShowForm, "呼出"));
        EXPECT_EQ(menu[1].Type, Kind::Separator);
        EXPECT_EQ(menu[2], MenuCheck(TrayMenuId::Autostart, "开机启动", autostart));
        EXPECT_EQ(menu[3].Type, Kind::Separator);
        EXPECT_EQ(menu[4], MenuCommand(TrayMenuId::Exit, "退出"));
    }
}

TEST(TrayMenu, OffersTheItemsThatCanBeChosenAtAnyDepth) {
    // A menu with every kind of item, a submenu of radio items among them.
    const auto radio = [](TrayMenuId id, bool on) { return MenuRadio(id, "r", 1, on); };
    const TrayMenu menu = {
        MenuCommand(TrayMenuId::ShowForm, "a"),
        MenuSeparator(),
        MenuSubmenu("sub", {radio(TrayMenuId::Autostart, true), MenuSeparator()}),
    };
    EXPECT_TRUE(MenuOffers(menu, TrayMenuId::ShowForm));
    EXPECT_TRUE(MenuOffers(menu, TrayMenuId::Autostart));  // inside the submenu
    EXPECT_FALSE(MenuOffers(menu, TrayMenuId::Exit));      // not in this menu
    EXPECT_FALSE(MenuOffers(menu, TrayMenuId::None));      // separators and submenus are never chosen
    EXPECT_FALSE(MenuOffers({}, TrayMenuId::ShowForm));

    const TrayMenuItem& sub = menu[2];
    EXPECT_EQ(sub.Type, Kind::Submenu);
    EXPECT_EQ(sub.Id, TrayMenuId::None);
    EXPECT_EQ(sub.Items[0].Type, Kind::Radio);
    EXPECT_EQ(sub.Items[0].RadioGroup, 1);
    EXPECT_TRUE(sub.Items[0].Checked);
}

}  // namespace
}  // namespace quorvelle
