// The yardstick of the figures script: a bare Qt window of the same size with
// a tray icon, and nothing else; with --tick, also a 100 ms timer that does
// nothing, as the lock's tick would cost at the least.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(289, 215);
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
