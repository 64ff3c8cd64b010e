#include "tray/TrayMenu.h"

#include <algorithm>

#include "text/Texts.h"

namespace quorvelle {

// Type stays at its default, Command; the check and radio makers start from this item and change
// the type.
TrayMenuItem MenuCommand(TrayMenuId id, std::string text) {
    TrayMenuItem item;
    item.Id = id;
    item.Text = std::move(text);
    return item;
}

TrayMenuItem MenuCheck(TrayMenuId id, std::string text, bool checked) {
    TrayMenuItem item = MenuCommand(id, std::move(text));
    item.Type = TrayMenuItem::Kind::Check;
    item.Checked = checked;
    return item;
}

TrayMenuItem MenuRadio(TrayMenuId id, std::string text, int group, bool checked) {
    TrayMenuItem item = MenuCommand(id, std::move(text));
    item.Type = TrayMenuItem::Kind::Radio;
    item.RadioGroup = group;
    item.Checked = checked;
    return item;
}

TrayMenuItem MenuSeparator() {
    TrayMenuItem item;
    item.Type = TrayMenuItem::Kind::Separator;
    return item;
}

// Id stays None: only the items inside can be chosen.
TrayMenuItem MenuSubmenu(std::string text, TrayMenu items) {
    TrayMenuItem item;
    item.Type = TrayMenuItem::Kind::Submenu;
    item.Text = std::move(text);
    item.Items = std::move(items);
    return item;
}

bool MenuOffers(const TrayMenu& menu, TrayMenuId id) {
    // Refused up front, so even a command left with the default id doesn't count as offered.
    if (id == TrayMenuId::None) return false;
    return std::any_of(menu.begin(), menu.end(), [id](const TrayMenuItem& item) {
        // A submenu answers only for its items, at any depth; its own id is not compared.
        if (item.Type == TrayMenuItem::Kind::Submenu) return MenuOffers(item.Items, id);
        return item.Type != TrayMenuItem::Kind::Separator && item.Id == id;
    });
}

bool SameItems(const TrayMenu& a, const TrayMenu& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TrayMenuItem& x, const TrayMenuItem& y) {
        return x.Type == y.Type && x.Id == y.Id && x.RadioGroup == y.RadioGroup && SameItems(x.Items, y.Items);
    });
}

TrayMenuId ClipModeItem(ClipMode mode) {
    switch (mode) {
        case ClipMode::Client:
            return TrayMenuId::ClipClient;
        case ClipMode::Monitor:
            return TrayMenuId::ClipMonitor;
        case ClipMode::Window:
            break;
    }
    // Window comes here by its break, and so would a value outside the enum.
    return TrayMenuId::ClipWindow;
}

std::optional<ClipMode> ClipModeOfItem(TrayMenuId id) {
    switch (id) {
        case TrayMenuId::ClipWindow:
            return ClipMode::Window;
        case TrayMenuId::ClipClient:
            return ClipMode::Client;
        case TrayMenuId::ClipMonitor:
            return ClipMode::Monitor;
        // Ids such as Exit name no clip mode; the caller gets nullopt rather than a default mode.
        default:
            return std::nullopt;
    }
}

TrayMenuId LanguageItem(Language language) {
    return language == Language::English ? TrayMenuId::LanguageEnglish : TrayMenuId::LanguageChinese;
}

std::optional<Language> LanguageOfItem(TrayMenuId id) {
    switch (id) {
        case TrayMenuId::LanguageChinese:
            return Language::Chinese;
        case TrayMenuId::LanguageEnglish:
            return Language::English;
        default:
            return std::nullopt;
    }
}

TrayMenu BuildTrayMenu(const TrayMenuState& state) {
    constexpr int kClipGroup = 1;
    constexpr int kLanguageGroup = 2;
    const auto text = [&](TextId id) { return Text(id, state.Shown); };
    const auto mode = [&](ClipMode m, TextId id) {
        // Every item of the group compares with the same ClipTo, so one bullet at most is set:
        // with Monitor, the first two get false and the third true.
        return MenuRadio(ClipModeItem(m), text(id), kClipGroup, state.ClipTo == m);
    };
    const auto language = [&](Language l, TextId id) {
        return MenuRadio(LanguageItem(l), text(id), kLanguageGroup, state.Shown == l);
    };
    TrayMenu menu = {
        MenuCommand(TrayMenuId::ShowForm, text(TextId::MenuShowForm)),
        MenuSeparator(),
        MenuSubmenu(text(TextId::MenuClipTo),
                    {mode(ClipMode::Window, TextId::MenuClipWindow), mode(ClipMode::Client, TextId::MenuClipClient),
                     mode(ClipMode::Monitor, TextId::MenuClipMonitor)}),
    };
    // Tests whether there is a value, not what it is: false still adds the item, unchecked, and
    // only nullopt leaves it out.
    if (state.LockedProgramListed) {
        menu.push_back(
            MenuCheck(TrayMenuId::AutoLockProgram, text(TextId::MenuAutoLockProgram), *state.LockedProgramListed));
    }
    menu.push_back(MenuCheck(TrayMenuId::Autostart, text(TextId::MenuAutostart), state.Autostart));
    menu.push_back(MenuSubmenu(text(TextId::MenuLanguage), {language(Language::Chinese, TextId::MenuChinese),
                                                            language(Language::English, TextId::MenuEnglish)}));
    menu.push_back(MenuSeparator());
    menu.push_back(MenuCommand(TrayMenuId::Exit, text(TextId::MenuExit)));
    return menu;
}

}  // namespace quorvelle
