// The notification-area icon on Qt (StatusNotifierItem where a host runs,
// XEmbed otherwise), and the menu the core gives it, drawn as a QMenu. On an
// XEmbed tray a click counts when the button is released over the icon, as
// on Windows, and the menu opens on the right button's release. A
// StatusNotifierItem host shows the menu itself: Qt gives it over dbusmenu,
// brought up to the core's menu each time the host is about to show it.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "form/MainForm.h"

namespace quorvelle::qt {

// The icon of each state, built once from the sizes the window and the tray
// use, and shared by both: a lock's start and end only swap the two.
const QIcon& StateIcon(TrayIconKind kind);

// Whether a notification area is there to hold the icon: a StatusNotifierItem
// host or an XEmbed tray.
bool TrayAvailable();
// Keeps a minimized `window` as it is (iconic, in the task list) while no
// notification area is there, and hides it once one comes, if it is still
// minimized then. Qt says nothing when a tray comes: checked once a second.
void HideWhenTrayAppears(QWidget& window);

class QtTray final : public TrayOs {
public:
    QtTray();
    void SetForm(MainForm* form) { form_ = form; }

    void ShowIcon(const std::string& tip, TrayIconKind kind) override;
    void RemoveIcon() override;
    Point CursorPos() override;
    void ShowNotice(const std::string& title, const std::string& text) override;
    void PopupMenu(Point at, const TrayMenu& menu) override;

private:
    // Qt's XEmbed icon (a top-level widget of its own) reports a click as the
    // button goes down. This filter takes the icon's mouse buttons away from
    // it and reports the release instead.
    class XEmbedClicks final : public QObject {
    public:
        explicit XEmbedClicks(std::function<void(TrayClick)> onClick) : onClick_(std::move(onClick)) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        std::function<void(TrayClick)> onClick_;
    };

    // The icon's place on the screen as the X server has it, where it sits
    // in an XEmbed tray; none otherwise.
    std::optional<QRect> XEmbedIconPlace() const;
    // Our own balloon, placed by NoticePlace (by the XEmbed icon, or at the
    // screen's corner), where Qt's would go astray.
    void ShowOwnNotice(const QString& title, const QString& text, bool byIcon);
    void PlaceNotice(bool byIcon);

    void Run(const FormEvent& event);
    void AddItems(QMenu& menu, const TrayMenu& items);
    void Click(TrayClick click);
    // The menu a host shows itself, brought up to what the core offers now.
    void RebuildHostMenu();
    // Gives the actions of `menu`, made by AddItems from items like these,
    // the texts and marks of `items`.
    static void UpdateItems(QMenu& menu, const TrayMenu& items);

    MainForm* form_ = nullptr;
    // The icon's own menu, which Qt exports to a StatusNotifierItem host;
    // it outlives the icon that points to it.
    QMenu hostMenu_;
    // What hostMenu_ was last made or brought up from; none before the first.
    std::optional<TrayMenu> built_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    TrayIconKind kind_ = TrayIconKind::Unlocked;
    // Made anew each time the menu opens, from what the core gives.
    std::unique_ptr<QMenu> menu_;
    // The balloon shown by ShowOwnNotice, until it goes.
    std::unique_ptr<QWidget> notice_;
    XEmbedClicks xembedClicks_;
    // Owns the deferred click handlers: none runs once the tray is gone.
    QObject context_;
};

}  // namespace quorvelle::qt
