// The notification-area icon on Qt (StatusNotifierItem where a host runs,
// XEmbed otherwise), and the menu the core gives it, drawn as a QMenu.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "app/MainForm.h"

namespace quorvelle::qt {

class QtTray final : public TrayOs {
public:
    void SetForm(MainForm* form) { form_ = form; }

    void ShowIcon(const std::string& tip) override;
    void RemoveIcon() override;
    Point CursorPos() override;
    void PopupMenu(Point at, const TrayMenu& menu) override;

private:
    void Run(const std::function<void()>& handler);
    void AddItems(QMenu& menu, const TrayMenu& items);

    MainForm* form_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
    // Made anew each time the menu opens, from what the core gives.
    std::unique_ptr<QMenu> popupMenu1_;
    // Owns the deferred click handlers: none runs once the tray is gone.
    QObject context_;
};

}  // namespace quorvelle::qt
