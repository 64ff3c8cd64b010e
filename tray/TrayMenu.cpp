#include "tray/TrayMenu.h"

#include <algorithm>

namespace quorvelle {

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

TrayMenuItem MenuSubmenu(std::string text, TrayMenu items) {
    TrayMenuItem item;
    item.Type = TrayMenuItem::Kind::Submenu;
    item.Text = std::move(text);
    item.Items = std::move(items);
    return item;
}

bool MenuOffers(const TrayMenu& menu, TrayMenuId id) {
    if (id == TrayMenuId::None) return false;
    return std::any_of(menu.begin(), menu.end(), [id](const TrayMenuItem& item) {
        if (item.Type == TrayMenuItem::Kind::Submenu) return MenuOffers(item.Items, id);
        return item.Type != TrayMenuItem::Kind::Separator && item.Id == id;
    });
}

TrayMenu BuildTrayMenu(const TrayMenuState& state) {
    return {
        MenuCommand(TrayMenuId::ShowForm, kMenuShowForm),
        MenuSeparator(),
        MenuCheck(TrayMenuId::Autostart, kMenuAutostart, state.Autostart),
        MenuSeparator(),
        MenuCommand(TrayMenuId::Exit, kMenuExit),
    };
}

}  // namespace quorvelle
