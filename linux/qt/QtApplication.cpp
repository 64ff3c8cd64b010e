#include "linux/qt/QtApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "linux/qt/QtTray.h"
#include "linux/x11/X11WindowState.h"

namespace quorvelle::qt {

QIcon MainIcon() {
    return StateIcon(TrayIconKind::Unlocked);  // the tray's own, decoded once for both
}

namespace {

// Ctrl+C copies the box as Windows message boxes do: caption, text and
// buttons between dashed lines, so a user can paste what the box said.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy)) {
            const QString rule = QStringLiteral("---------------------------\n");
            QGuiApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule + text() +
                                                  QLatin1Char('\n') + rule + QStringLiteral("OK\n") + rule);
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
};

}  // namespace

void ShowMessageBox(QWidget* owner, bool stopIcon, const QString& text) {
    MessageBox box(stopIcon ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text,
                   QMessageBox::Ok, owner != nullptr && owner->isVisible() ? owner : nullptr);
    box.setTextFormat(Qt::PlainText);
    // The program's other windows are disabled while the box is up.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtApplication::Show() {
    if (window_.isVisible()) return;
    // Hidden by a minimize: mapped again as a normal window, not an iconic one.
    x11::ForgetMinimizedState(x_, static_cast<xcb_window_t>(window_.winId()));  // before Qt maps it
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
}

void QtApplication::Hide() {
    // With no notification area nothing but the hot key would bring the
    // window back: it stays minimized, in the task list, until a tray comes.
    if (!TrayAvailable()) return HideWhenTrayAppears(window_);
    window_.hide();
}

void QtApplication::Restore() {
    if (window_.windowState() & Qt::WindowMinimized) {
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    }
}

void QtApplication::Activate() {
    window_.raise();
    const auto window = static_cast<xcb_window_t>(window_.winId());
    // Requests as a pager sends them (source 2), so the window manager
    // honours them whatever window has the focus.
    constexpr std::uint32_t kSourcePager = 2;
    // A window left on another virtual desktop would only be highlighted:
    // it comes to the desktop in view first, as a pager moves it.
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    const auto current = x_.GetCardinals(x_.Root(), x_.Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const auto desktop = x_.GetCardinals(window, x_.Atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    if (current && !current->empty() && desktop && !desktop->empty() && desktop->front() != kAllDesktops &&
        desktop->front() != current->front()) {
        const std::uint32_t move[5] = {current->front(), kSourcePager, 0, 0, 0};
        x_.SendRootMessage(window, x_.Atom("_NET_WM_DESKTOP"), move);
    }
    const std::uint32_t data[5] = {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0};
    x_.SendRootMessage(window, x_.Atom("_NET_ACTIVE_WINDOW"), data);
}

void QtApplication::SetOnMinimize(std::function<void()> handler) {
    window_.SetOnMinimized(std::move(handler));
}

void QtApplication::ShowExceptionBox(const std::string& text) {
    ShowMessageBox(&window_, true, QString::fromStdString(text));
}

}  // namespace quorvelle::qt
