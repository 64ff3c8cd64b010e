// The notification-area icon on Qt (StatusNotifierItem where a host runs,
// XEmbed otherwise), and its popup menu.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "app/MainForm.h"

namespace quorvelle::qt {

class QtTray final : public TrayOs {
public:
    QtTray();
    void SetForm(MainForm* form) { form_ = form; }

    void ShowIcon(const std::string& tip) override;
    void RemoveIcon() override;
    Point CursorPos() override;
    void PopupMenu(Point at) override;

private:
    void Run(const std::function<void()>& handler);

    MainForm* form_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QMenu popupMenu1_;
    // Owns the deferred click handlers: none runs once the tray is gone.
    QObject context_;
};

}  // namespace quorvelle::qt
