#include "QtTray.h"

#include <QActionGroup>
#include <QCursor>
#include <QTimer>
#include <map>

#include "QtApplication.h"

namespace quorvelle::qt {

void QtTray::Run(const std::function<void()>& handler) {
    if (form_ != nullptr) form_->Guarded(handler);
}

void QtTray::ShowIcon(const std::string& tip) {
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

void QtTray::AddItems(QMenu& menu, const TrayMenu& items) {
    std::map<int, QActionGroup*> groups;
    for (const TrayMenuItem& item : items) {
        using Kind = TrayMenuItem::Kind;
        if (item.Type == Kind::Separator) {
            menu.addSeparator();
            continue;
        }
        if (item.Type == Kind::Submenu) {
            AddItems(*menu.addMenu(QString::fromStdString(item.Text)), item.Items);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.Text));
        if (item.Type == Kind::Check || item.Type == Kind::Radio) {
            action->setCheckable(true);
            action->setChecked(item.Checked);
        }
        if (item.Type == Kind::Radio) {
            // An exclusive group draws its items as radio items.
            QActionGroup*& group = groups[item.RadioGroup];
            if (group == nullptr) group = new QActionGroup(&menu);
            group->addAction(action);
        }
        const TrayMenuId id = item.Id;
        // The core decides what the item does, marks included: Qt's own
        // toggle of the mark dies with this menu.
        QObject::connect(action, &QAction::triggered, &context_,
                         [this, id] { Run([this, id] { form_->OnTrayMenuItem(id); }); });
    }
}

void QtTray::PopupMenu(Point at, const TrayMenu& menu) {
    // The old menu may still be closing: let Qt end it in its own time.
    if (popupMenu1_) popupMenu1_.release()->deleteLater();
    popupMenu1_ = std::make_unique<QMenu>();
    AddItems(*popupMenu1_, menu);
    popupMenu1_->popup(QPoint(at.X, at.Y));
}

}  // namespace quorvelle::qt
