// The yardstick of the figures script: a bare Qt window of the same size that
// shows the same controls and texts as the program's form, and a tray icon,
// and nothing else; with --tick, also a 100 ms timer that does nothing, as
// the lock's tick would cost at the least.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdlib>

#include "form/FormLayout.h"
#include "text/Language.h"

namespace {

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

QWidget* Make(const quorvelle::ControlLayout& c, QWidget* parent, const QString& text) {
    using K = quorvelle::ControlKind;
    switch (c.kind) {
        case K::Button:
            return new QPushButton(text, parent);
        case K::RaisedPanel:
        case K::FlatPanel: {
            auto* f = new QFrame(parent);
            f->setFrameShape(c.kind == K::RaisedPanel ? QFrame::Panel : QFrame::NoFrame);
            return f;
        }
        case K::Label:
        case K::CentredLabel:
        case K::LockCaption:
            return new QLabel(text, parent);
        case K::Memo:
            return new QPlainTextEdit(text, parent);
        case K::HotKeyEdit:
        case K::Edit:
            return new QLineEdit(text, parent);
    }
    return new QWidget(parent);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(quorvelle::kClientWidth, quorvelle::kClientHeightClosed);
    const quorvelle::Language language =
        quorvelle::LanguageOfEnvironment(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
    // Parents come before their children in the table.
    std::array<QWidget*, quorvelle::kFormControlCount> made{};
    for (const quorvelle::ControlLayout& c : quorvelle::kFormLayout) {
        const auto parentIndex = static_cast<std::size_t>(c.parent);
        QWidget* parent = parentIndex < made.size() && made[parentIndex] ? made[parentIndex] : &window;
        const std::string_view text = quorvelle::TextOf(c.text, language);
        QWidget* w = Make(c, parent, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        w->setGeometry(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
        w->setEnabled(c.enabled);
        made[static_cast<std::size_t>(c.control)] = w;
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::gray);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("Bare"));
    tray.show();
    window.show();
    QTimer tick;
    tick.setInterval(100);
    tick.setTimerType(Qt::PreciseTimer);
    if (QApplication::arguments().contains(QStringLiteral("--tick"))) tick.start();
    return QApplication::exec();
}
