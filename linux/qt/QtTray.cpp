#include "linux/qt/QtTray.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QResource>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "linux/qt/NoticePlace.h"
#include "linux/qt/PngPixels.h"
#include "linux/qt/QtApplication.h"
#include "linux/x11/X11WindowPlace.h"

namespace quorvelle::qt {

namespace {

// How long a balloon stays, where the host lets us say.
constexpr int kNoticeMilliseconds = 10000;

// The object name Qt gives the widget of its XEmbed tray icon.
constexpr const char* kXEmbedIconName = "QSystemTrayIconSys";

constexpr int kTrayCheckMilliseconds = 1000;
// Longer than Qt's own wait for a window to take the focus (400 ms).
constexpr int kFocusSettleMilliseconds = 1000;
// How often a balloon by an XEmbed icon checks that it is still by the icon.
constexpr int kNoticeFollowMilliseconds = 250;

// A balloon of our own: the title in bold over the text, gone after its
// time or at a click, never taking the focus from the window in front.
class Notice final : public QFrame {
public:
    Notice(const QString& title, const QString& text)
        : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        setWindowTitle(QString::fromUtf8(kAppTitle));
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(title, this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        auto* body = new QLabel(text, this);
        body->setWordWrap(true);
        // A fixed width: a wrapping label's own size hint changes once it is
        // laid out, and the balloon would move off its place by the icon.
        const int textWidth = body->fontMetrics().horizontalAdvance(text) + 2;
        body->setFixedWidth(std::min(textWidth, kNoticeWidth));
        layout->addWidget(heading);
        layout->addWidget(body);
        QTimer::singleShot(kNoticeMilliseconds, this, &QWidget::hide);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { hide(); }

private:
    static constexpr int kNoticeWidth = 320;
};

}  // namespace

const QIcon& StateIcon(TrayIconKind kind) {
    const auto build = [](const char* name) {
        // Never freed: the icons live as long as the process, and a QIcon
        // must not outlive the application object in a static's destructor.
        auto* icon = new QIcon;
        for (int size : {16, 22, 24, 32, 48}) {
            const QResource file(QStringLiteral(":/%1-%2.png").arg(QLatin1String(name)).arg(size));
            const QByteArray bytes = file.uncompressedData();
            const std::optional<PngPixels> png = DecodePng({bytes.constData(), static_cast<std::size_t>(bytes.size())});
            if (!png) continue;
            const QImage image(reinterpret_cast<const uchar*>(png->Argb.data()), png->Width, png->Height,
                               QImage::Format_ARGB32);
            icon->addPixmap(QPixmap::fromImage(image));  // a copy: the pixels go with `png`
        }
        return icon;
    };
    // Each decoded when first shown: the locked one waits for the first lock.
    if (kind == TrayIconKind::Locked) {
        static const QIcon* const locked = build("quorvelle-locked");
        return *locked;
    }
    static const QIcon* const unlocked = build("quorvelle");
    return *unlocked;
}

bool TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void HideWhenTrayAppears(QWidget& window) {
    constexpr const char* kWatchName = "QuorvelleTrayWatch";
    if (window.findChild<QTimer*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* watch = new QTimer(&window);
    watch->setObjectName(QLatin1String(kWatchName));
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch] {
        const bool minimized = window.isVisible() && (window.windowState() & Qt::WindowMinimized);
        if (minimized && !TrayAvailable()) return;  // still no tray: asked again in a second
        watch->deleteLater();
        if (minimized) window.hide();  // as a minimize hides it where a tray is
    });
    watch->start(kTrayCheckMilliseconds);
}

bool QtTray::XEmbedClicks::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isWindow() || widget->objectName() != QLatin1String(kXEmbedIconName)) {
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Released elsewhere, the press was given up, as Windows gives it up.
        if (widget->rect().contains(mouse->position().toPoint())) {
            if (mouse->button() == Qt::LeftButton) onClick_(TrayClick::Left);
            if (mouse->button() == Qt::RightButton) onClick_(TrayClick::Right);
        }
    }
    return true;  // the press never reaches Qt's icon, which would act on it
}

QtTray::QtTray() : xembedClicks_([this](TrayClick click) { Click(click); }) {
    // Every object's events pass here first; the icon's widget comes and goes
    // with the tray host.
    QApplication::instance()->installEventFilter(&xembedClicks_);
    // The host asks before it shows the menu (dbusmenu's AboutToShow): the
    // marks and the auto-lock item are then what they are at that moment.
    QObject::connect(&hostMenu_, &QMenu::aboutToShow, &context_, [this] { RebuildHostMenu(); });
}

void QtTray::RebuildHostMenu() {
    if (form_ == nullptr) return;
    TrayMenu offered;
    Run(form_event::TrayMenuWanted{&offered});
    // The same items: each keeps its place and its dbusmenu id, and only the
    // texts and marks that changed go to the host. A host whose menu is
    // already open (it asks while opening it) keeps it open.
    if (built_ && SameItems(*built_, offered)) {
        UpdateItems(hostMenu_, offered);
        built_ = std::move(offered);
        return;
    }
    // The submenus and radio groups are children of the menu, not its
    // actions: clear() would leave them behind at every rebuild.
    const auto submenus = hostMenu_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    const auto groups = hostMenu_.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly);
    hostMenu_.clear();
    qDeleteAll(groups);
    for (QMenu* submenu : submenus) submenu->deleteLater();
    AddItems(hostMenu_, offered);
    built_ = std::move(offered);
}

void QtTray::UpdateItems(QMenu& menu, const TrayMenu& items) {
    // AddItems made one action for each item, in the same order.
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = 0; i < actions.size() && i < static_cast<qsizetype>(items.size()); ++i) {
        const TrayMenuItem& item = items[static_cast<size_t>(i)];
        QAction* action = actions[i];
        if (item.Type == TrayMenuItem::Kind::Separator) continue;
        action->setText(QString::fromStdString(item.Text));  // unchanged, Qt tells the host nothing
        if (item.Type == TrayMenuItem::Kind::Submenu && action->menu() != nullptr) {
            UpdateItems(*action->menu(), item.Items);
        }
        if (item.Type == TrayMenuItem::Kind::Check || item.Type == TrayMenuItem::Kind::Radio) {
            action->setChecked(item.Checked);
        }
    }
}

void QtTray::Run(const FormEvent& event) {
    if (form_ != nullptr) form_->Dispatch(event);
}

void QtTray::Click(TrayClick click) {
    // Out of Qt's mouse handling first: the handler may open a menu or a box.
    QTimer::singleShot(0, &context_, [this, click] { Run(form_event::TrayClicked{click}); });
}

void QtTray::ShowIcon(const std::string& tip, TrayIconKind kind) {
    // A host that shows the menu without asking first still finds the
    // auto-lock item only while locked. After the form's own step is done.
    QTimer::singleShot(0, &context_, [this] { RebuildHostMenu(); });
    if (icon_) {
        if (kind != kind_) icon_->setIcon(StateIcon(kind));
        kind_ = kind;
        icon_->setToolTip(QString::fromStdString(tip));
        return;
    }
    kind_ = kind;
    icon_ = std::make_unique<QSystemTrayIcon>(StateIcon(kind));
    icon_->setToolTip(QString::fromStdString(tip));
    // Given before the icon shows, so the item names its menu when it registers.
    icon_->setContextMenu(&hostMenu_);
    // A StatusNotifierItem host reports its clicks itself; Qt passes them on.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, &context_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             Click(TrayClick::Left);
                         } else if (reason == QSystemTrayIcon::Context) {
                             Click(TrayClick::Right);
                         }  // other clicks do nothing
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

std::optional<QRect> QtTray::XEmbedIconPlace() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String(kXEmbedIconName) || !widget->isVisible()) continue;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr) return std::nullopt;
        const std::optional<Rect> place =
            x11::WindowPlaceOnScreen(x11->connection(), static_cast<std::uint32_t>(widget->winId()));
        if (!place) return std::nullopt;
        // Qt's own geometry is in its logical pixels; the server's in the screen's.
        const qreal ratio = widget->devicePixelRatioF();
        return QRect(QPoint(static_cast<int>(place->Left / ratio), static_cast<int>(place->Top / ratio)),
                     QSize(static_cast<int>((place->Right - place->Left) / ratio),
                           static_cast<int>((place->Bottom - place->Top) / ratio)));
    }
    return std::nullopt;
}

void QtTray::PlaceNotice(bool byIcon) {
    if (!notice_) return;
    const std::optional<QRect> icon = byIcon ? XEmbedIconPlace() : std::nullopt;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (icon) {
        if (QScreen* at = QGuiApplication::screenAt(icon->center())) screen = at;
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 0, 0);
    const QPoint place = NoticePlace(icon, notice_->size(), area);
    if (notice_->pos() != place) notice_->move(place);
}

void QtTray::ShowOwnNotice(const QString& title, const QString& text, bool byIcon) {
    notice_ = std::make_unique<Notice>(title, text);
    notice_->adjustSize();
    PlaceNotice(byIcon);
    notice_->show();
    if (!byIcon) return;
    // Just made, the icon may not have its place in the tray yet, and a tray
    // may move: the balloon follows it while it is up.
    auto* follow = new QTimer(notice_.get());
    QObject::connect(follow, &QTimer::timeout, notice_.get(), [this] { PlaceNotice(true); });
    follow->start(kNoticeFollowMilliseconds);
}

void QtTray::ShowNotice(const std::string& title, const std::string& text) {
    if (!icon_) return;
    const QString heading = QString::fromStdString(title);
    const QString body = QString::fromStdString(text);
    // An XEmbed icon: Qt takes its place inside the tray for its place on
    // the screen and draws its balloon at the screen's corner.
    if (XEmbedIconPlace()) return ShowOwnNotice(heading, body, true);
    // No tray at all: Qt shows nothing, and the notice is all the user hears.
    if (!TrayAvailable()) return ShowOwnNotice(heading, body, false);
    // A StatusNotifierItem host: a desktop notification; a host without
    // them shows nothing, and the program carries on.
    icon_->showMessage(heading, body, QSystemTrayIcon::Warning, kNoticeMilliseconds);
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
        QObject::connect(action, &QAction::triggered, &context_, [this, id] { Run(form_event::TrayMenuChosen{id}); });
    }
}

void QtTray::PopupMenu(Point at, const TrayMenu& menu) {
    // The old menu may still be closing: let Qt end it in its own time.
    if (menu_) menu_.release()->deleteLater();
    menu_ = std::make_unique<QMenu>();
    AddItems(*menu_, menu);
    const QPoint place(at.X, at.Y);
    // Just after our last window was hidden (minimized to the tray) Qt still
    // counts it active, and deactivates the application a moment later (when
    // its wait for another window to take the focus ends), which closes every
    // popup: a menu opened in between closed at once. It opens once Qt has
    // caught up, or after kFocusSettleMilliseconds at the latest.
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr || focus->isVisible()) {
        menu_->popup(place);
        return;
    }
    QPointer<QMenu> pending(menu_.get());
    auto opened = std::make_shared<bool>(false);
    const auto open = [pending, opened, place] {
        if (*opened || pending.isNull()) return;
        *opened = true;
        pending->popup(place);
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, pending, open, Qt::SingleShotConnection);
    QTimer::singleShot(kFocusSettleMilliseconds, pending, open);
}

}  // namespace quorvelle::qt
