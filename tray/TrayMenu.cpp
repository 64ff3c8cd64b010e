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

TrayMenuId ClipModeItem(ClipMode mode) {
    switch (mode) {
        case ClipMode::Client:
            return TrayMenuId::ClipClient;
        case ClipMode::Monitor:
            return TrayMenuId::ClipMonitor;
        case ClipMode::Window:
            break;
    }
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
        default:
            return std::nullopt;
    }
}

TrayMenu BuildTrayMenu(const TrayMenuState& state) {
    constexpr int kClipGroup = 1;
    const auto mode = [&](ClipMode m, const char* text) {
        return MenuRadio(ClipModeItem(m), text, kClipGroup, state.ClipTo == m);
    };
    TrayMenu menu = {
        MenuCommand(TrayMenuId::ShowForm, kMenuShowForm),
        MenuSeparator(),
        MenuSubmenu(kMenuClipTo, {mode(ClipMode::Window, kMenuClipWindow), mode(ClipMode::Client, kMenuClipClient),
                                  mode(ClipMode::Monitor, kMenuClipMonitor)}),
    };
    if (state.LockedProgramListed) {
        menu.push_back(MenuCheck(TrayMenuId::AutoLockProgram, kMenuAutoLockProgram, *state.LockedProgramListed));
    }
    menu.push_back(MenuCheck(TrayMenuId::Autostart, kMenuAutostart, state.Autostart));
    menu.push_back(MenuSeparator());
    menu.push_back(MenuCommand(TrayMenuId::Exit, kMenuExit));
    return menu;
}

}  // namespace quorvelle
