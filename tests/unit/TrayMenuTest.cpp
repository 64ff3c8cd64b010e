/*
 * Checks the tray menu as plain data. A TrayMenuState goes into BuildTrayMenu, and the item list
 * that comes back is compared with one put together by hand from the same MenuCommand, MenuCheck,
 * MenuRadio and MenuSubmenu helpers. The language and clip mode tests go from an enum value to its
 * menu id and back. The last two tests cover MenuOffers, which looks an id up in a menu, and
 * SameItems, which compares two menus by structure and leaves texts and marks out.
 */
#include <gtest/gtest.h>

#include "tray/TrayMenu.h"

namespace quorvelle {
namespace {

using Kind = TrayMenuItem::Kind;

// The submenu expected in either interface language: its texts stay the same and only the mark
// moves. Both marks come from one flag, so exactly one item is marked. Group 2 keeps these radio
// items apart from the clip modes in group 1.
TrayMenuItem Languages(bool english) {
    return MenuSubmenu("语言 Language", {MenuRadio(TrayMenuId::LanguageChinese, "中文", 2, !english),
                                         MenuRadio(TrayMenuId::LanguageEnglish, "English", 2, english)});
}

TEST(TrayMenu, ShowSeparatorClipModesAutostartLanguagesSeparatorExitWithTheMarksAsRead) {
    const auto modes = [](ClipMode on) {
        return MenuSubmenu("锁定范围", {MenuRadio(TrayMenuId::ClipWindow, "窗口", 1, on == ClipMode::Window),
                                        MenuRadio(TrayMenuId::ClipClient, "客户区", 1, on == ClipMode::Client),
                                        MenuRadio(TrayMenuId::ClipMonitor, "显示器", 1, on == ClipMode::Monitor)});
    };
    for (bool autostart : {false, true}) {
        for (ClipMode mode : {ClipMode::Window, ClipMode::Client, ClipMode::Monitor}) {
            SCOPED_TRACE(ClipModeName(mode));
            // An empty third field means nothing is locked, so the auto-lock item is left out and
            // seven items remain. No language is given in the state, and Chinese texts are
            // expected.
            EXPECT_EQ(BuildTrayMenu(TrayMenuState{autostart, mode, std::nullopt}),
                      (TrayMenu{MenuCommand(TrayMenuId::ShowForm, "呼出"), MenuSeparator(), modes(mode),
                                MenuCheck(TrayMenuId::Autostart, "开机启动", autostart), Languages(false),
                                MenuSeparator(), MenuCommand(TrayMenuId::Exit, "退出")}));
        }
    }
}

TEST(TrayMenu, WhileLockedTheAutoLockItemShowsWhetherTheProgramIsListed) {
    // The third field holds a value in both rounds, so false is not the same as empty: the item is
    // there, only unmarked.
    for (bool listed : {false, true}) {
        const TrayMenu menu = BuildTrayMenu(TrayMenuState{false, ClipMode::Client, listed});
        // Seven items and the auto-lock one make eight. It goes in at index 3, after the clip
        // modes, and moves Autostart to 4. The assertion stops the test before a shorter menu is
        // indexed.
        ASSERT_EQ(menu.size(), 8u);
        EXPECT_EQ(menu[3], MenuCheck(TrayMenuId::AutoLockProgram, "自动锁定此程序", listed));
        EXPECT_EQ(menu[4].Id, TrayMenuId::Autostart);
    }
}

TEST(TrayMenu, InEnglishEveryTextIsEnglishAndTheLanguageSubmenuReadsTheSameInBoth) {
    TrayMenuState state{true, ClipMode::Client, false};
    state.Shown = Language::English;
    const TrayMenu menu = BuildTrayMenu(state);
    const auto modes = MenuSubmenu("Lock to", {MenuRadio(TrayMenuId::ClipWindow, "Window", 1, false),
                                               MenuRadio(TrayMenuId::ClipClient, "Client area", 1, true),
                                               MenuRadio(TrayMenuId::ClipMonitor, "Monitor", 1, false)});
    EXPECT_EQ(menu, (TrayMenu{MenuCommand(TrayMenuId::ShowForm, "Show"), MenuSeparator(), modes,
                              MenuCheck(TrayMenuId::AutoLockProgram, "Lock this program automatically", false),
                              MenuCheck(TrayMenuId::Autostart, "Start at login", true), Languages(true),
                              MenuSeparator(), MenuCommand(TrayMenuId::Exit, "Exit")}));
}

TEST(TrayMenu, EachLanguageHasItsItem) {
    for (Language language : {Language::Chinese, Language::English}) {
        EXPECT_EQ(LanguageOfItem(LanguageItem(language)), language);
    }
    // An id that belongs to no language gives an empty result, not a default language.
    EXPECT_EQ(LanguageOfItem(TrayMenuId::ClipWindow), std::nullopt);
    EXPECT_EQ(LanguageOfItem(TrayMenuId::None), std::nullopt);
}

TEST(TrayMenu, EachClipModeHasItsItem) {
    for (ClipMode mode : {ClipMode::Window, ClipMode::Client, ClipMode::Monitor}) {
        EXPECT_EQ(ClipModeOfItem(ClipModeItem(mode)), mode);
    }
    EXPECT_EQ(ClipModeOfItem(TrayMenuId::Exit), std::nullopt);
    EXPECT_EQ(ClipModeOfItem(TrayMenuId::AutoLockProgram), std::nullopt);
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

    // Separators and submenus carry the id None, which is why MenuOffers must refuse None even
    // though this menu holds items with that id.
    const TrayMenuItem& sub = menu[2];
    EXPECT_EQ(sub.Type, Kind::Submenu);
    EXPECT_EQ(sub.Id, TrayMenuId::None);
    EXPECT_EQ(sub.Items[0].Type, Kind::Radio);
    EXPECT_EQ(sub.Items[0].RadioGroup, 1);
    EXPECT_TRUE(sub.Items[0].Checked);
}

TEST(TrayMenu, SameItemsWhateverTheTextsAndMarks) {
    const TrayMenu plain = BuildTrayMenu(TrayMenuState{false, ClipMode::Window, std::nullopt});
    const TrayMenu locked = BuildTrayMenu(TrayMenuState{false, ClipMode::Window, true});
    const TrayMenu english = BuildTrayMenu(TrayMenuState{false, ClipMode::Window, std::nullopt, Language::English});
    // Each changed menu is a copy of plain with one difference, so a false answer can only come
    // from that difference.
    TrayMenu otherId = plain;
    otherId.back().Id = TrayMenuId::ShowForm;
    TrayMenu otherKind = plain;
    otherKind[0].Type = Kind::Check;
    TrayMenu submenuShorter = plain;
    // The top level still has seven items here, so only a comparison that goes down into the
    // submenu notices the change.
    submenuShorter[2].Items.pop_back();
    TrayMenu otherGroup = plain;
    otherGroup[2].Items[0].RadioGroup = 9;
    struct Case {
        const char* name;
        TrayMenu other;
        bool same;
    };
    const Case cases[] = {
        {"itself", plain, true},
        {"other marks", BuildTrayMenu(TrayMenuState{true, ClipMode::Monitor, std::nullopt}), true},
        {"other language", english, true},
        {"the auto-lock item added", locked, false},
        {"one item fewer", TrayMenu(plain.begin(), plain.end() - 1), false},
        {"empty", {}, false},
        {"another id", otherId, false},
        {"another kind", otherKind, false},
        {"a submenu's item gone", submenuShorter, false},
        {"another radio group", otherGroup, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameItems(plain, c.other), c.same);
        // Asked both ways round, so that a comparison which walks only the first menu's items
        // cannot pass with a shorter or longer second one.
        EXPECT_EQ(SameItems(c.other, plain), c.same);
    }
}

}  // namespace
}  // namespace quorvelle
