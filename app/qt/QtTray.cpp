/*
 * Shows the tray icon and its popup menu through Qt and passes clicks and menu choices to the
 * form. Every such call goes through Run, which drops it while no form is set and otherwise lets
 * the form's Guarded report exceptions. SetForm must therefore come before input can have an
 * effect.
 */
#include "QtTray.h"

#include <QCursor>
#include <QTimer>

#include "QtApplication.h"

namespace quorvelle::qt {

QtTray::QtTray() {
    QAction* mnuShowForm = popupMenu1_.addAction(QString::fromUtf8(kMenuShowForm));
    popupMenu1_.addSeparator();  // N3
    QAction* mnuExit = popupMenu1_.addAction(QString::fromUtf8(kMenuExit));
    // form_ is read when the item is chosen, not here, so the menu can be built before the form
    // exists.
    QObject::connect(mnuShowForm, &QAction::triggered, &context_, [this] { Run([this] { form_->ShowMainWindow(); }); });
    QObject::connect(mnuExit, &QAction::triggered, &context_, [this] { Run([this] { form_->Exit(); }); });
}

void QtTray::Run(const std::function<void()>& handler) {
    if (form_ != nullptr) form_->Guarded(handler);
}

void QtTray::ShowIcon(const std::string& tip) {
    // A second call only changes the tip; a new icon would need its signal connected again.
    if (icon_) {
        icon_->setToolTip(QString::fromStdString(tip));
        return;
    }
    icon_ = std::make_unique<QSystemTrayIcon>(MainIcon());
    icon_->setToolTip(QString::fromStdString(tip));
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, &context_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         TrayClick click;
                         if (reason == QSystemTrayIcon::Trigger) {
                             click = TrayClick::Left;
                         } else if (reason == QSystemTrayIcon::Context) {
                             click = TrayClick::Right;
                         } else {
                             return;  // other clicks do nothing
                         }
                         // Out of Qt's mouse handling first: the handler may open a menu or a box.
                         QTimer::singleShot(0, &context_, [this, click] { Run([this, click] { form_->OnTrayClick(click); }); });
                     });
    icon_->show();  // a missing notification area is ignored: the hot key still brings the window back
}

void QtTray::RemoveIcon() {
    if (icon_) icon_->hide();
    icon_.reset();
}

Point QtTray::CursorPos() {
    const QPoint p = QCursor::pos();
    return Point{p.x(), p.y()};
}

void QtTray::PopupMenu(Point at) {
    // popup returns at once, unlike exec; the choice arrives later through the triggered signals.
    popupMenu1_.popup(QPoint(at.X, at.Y));
}

}  // namespace quorvelle::qt
