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
    void SetForm(TfrmMain* form) { form_ = form; }

    void AddIcon(const TrayData& data) override;
    void DeleteIcon(const TrayData& data) override;
    Point GetCursorPos() override;
    void PopupMenu(Point at) override;

private:
    void Run(const std::function<void()>& handler);

    TfrmMain* form_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QMenu popupMenu1_;
};

}  // namespace quorvelle::qt
