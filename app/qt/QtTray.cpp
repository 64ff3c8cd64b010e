#include "QtTray.h"

#include <QCursor>
#include <QTimer>

#include "QtApplication.h"

namespace quorvelle::qt {

QtTray::QtTray() {
    QAction* mnuShowForm = popupMenu1_.addAction(QString::fromUtf8(kMenuShowForm));
    popupMenu1_.addSeparator();  // N3
    QAction* mnuExit = popupMenu1_.addAction(QString::fromUtf8(kMenuExit));
    QObject::connect(mnuShowForm, &QAction::triggered, [this] { Run([this] { form_->mnuShowFormClick(); }); });
    QObject::connect(mnuExit, &QAction::triggered, [this] { Run([this] { form_->mnuExitClick(); }); });
}

void QtTray::Run(const std::function<void()>& handler) {
    if (form_ != nullptr) form_->Guarded(handler);
}

void QtTray::AddIcon(const TrayData& data) {
    icon_ = std::make_unique<QSystemTrayIcon>(MainIcon());
    icon_->setToolTip(QString::fromUtf8(data.szTip));
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        std::uint32_t mouse = 0;
        if (reason == QSystemTrayIcon::Trigger) mouse = kTrayMouseLeftUp;
        if (reason == QSystemTrayIcon::Context) mouse = kTrayMouseRightUp;
        if (mouse == 0) return;  // other clicks do nothing
        // Out of Qt's mouse handling first: the handler may open a menu or a box.
        QTimer::singleShot(0, [this, mouse] { Run([this, mouse] { form_->WMTrayNotify(mouse); }); });
    });
    icon_->show();  // a missing notification area is ignored: the hot key still brings the window back
}

void QtTray::DeleteIcon(const TrayData&) {
    if (icon_) icon_->hide();
    icon_.reset();
}

Point QtTray::GetCursorPos() {
    const QPoint p = QCursor::pos();
    return Point{p.x(), p.y()};
}

void QtTray::PopupMenu(Point at) {
    popupMenu1_.popup(QPoint(at.X, at.Y));
}

}  // namespace quorvelle::qt
