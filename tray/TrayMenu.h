// The tray icon's menu as the core builds it each time it opens: a list of
// items that each platform draws as its own menu, the chosen one reported
// back by its id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lock/ClipMode.h"
#include "text/Language.h"

namespace quorvelle {

// What a chosen item stands for. None: a separator or a submenu, which are
// never chosen themselves.
enum class TrayMenuId : int {
    None = 0,
    ShowForm,
    Autostart,
    Exit,
    ClipWindow,
    ClipClient,
    ClipMonitor,
    AutoLockProgram,
    LanguageChinese,
    LanguageEnglish,
};

// The radio item of a clip mode, and back.
TrayMenuId ClipModeItem(ClipMode mode);
std::optional<ClipMode> ClipModeOfItem(TrayMenuId id);
// The radio item of a language, and back.
TrayMenuId LanguageItem(Language language);
std::optional<Language> LanguageOfItem(TrayMenuId id);

struct TrayMenuItem {
    enum class Kind {
        Command,    // a plain item
        Check,      // an item with a check mark when `Checked`
        Radio,      // one of the items of `RadioGroup`, a bullet on the one `Checked`
        Separator,  // a line
        Submenu,    // opens `Items`
    };
    Kind Type = Kind::Command;
    TrayMenuId Id = TrayMenuId::None;
    std::string Text;
    bool Checked = false;
    int RadioGroup = 0;
    std::vector<TrayMenuItem> Items;

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

using TrayMenu = std::vector<TrayMenuItem>;

TrayMenuItem MenuCommand(TrayMenuId id, std::string text);
TrayMenuItem MenuCheck(TrayMenuId id, std::string text, bool checked);
TrayMenuItem MenuRadio(TrayMenuId id, std::string text, int group, bool checked);
TrayMenuItem MenuSeparator();
TrayMenuItem MenuSubmenu(std::string text, TrayMenu items);

// Whether `id` is an item that can be chosen in `menu`, submenus included:
// what a platform reports back is taken only when the menu shown had it.
bool MenuOffers(const TrayMenu& menu, TrayMenuId id);

// Whether `b` holds the same items as `a` in the same places (kinds, ids,
// radio groups, submenus), whatever their texts and marks: a menu a host
// shows can then be brought up to date item by item. A host's open menu
// closes when all its items go at once (LXQt's panel), so a menu is made
// anew only when its items themselves change.
bool SameItems(const TrayMenu& a, const TrayMenu& b);

// What the menu shows of the program's state, read when it opens.
struct TrayMenuState {
    bool Autostart = false;              // an entry starts us with the session
    ClipMode ClipTo = ClipMode::Window;  // the mode the next lock takes
    // While a lock is in force on a window whose program is known: whether
    // that program is on the auto-lock list. Otherwise none, and no item.
    std::optional<bool> LockedProgramListed;
    Language Shown = Language::Chinese;  // the interface's language, marked
};

// 呼出 / separator / 锁定范围 (窗口, 客户区, 显示器) / 自动锁定此程序 (while
// locked) / 开机启动 / 语言 Language (中文, English) / separator / 退出:
// showing the window first, the switches in the middle group, the exit
// last; every text in the interface's language.
TrayMenu BuildTrayMenu(const TrayMenuState& state);

}  // namespace quorvelle
