// The program entry on Linux: X11 only (the cursor lock needs it), one
// instance per user, then the main form until it closes.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MainWindow.h"
#include "QtApplication.h"
#include "QtTray.h"
#include "SingleInstance.h"
#include "app/MainForm.h"
#include "x11/KeyTable.h"
#include "x11/X11Connection.h"
#include "x11/X11EventFilter.h"
#include "x11/X11HotKeys.h"
#include "x11/X11Lock.h"

namespace {

using namespace quorvelle;

int signalPipe[2] = {-1, -1};

// Only tells the event loop; the loop closes the form as the Exit button does.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

bool X11Reachable() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// The home folder: $HOME, or the password database's when HOME is unset
// (a service, a bare `env -i`); empty when neither knows one.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

// $XDG_CONFIG_HOME/Quorvelle/Quorvelle.ini, ~/.config when it is unset or not
// absolute; the folders are made as needed.
std::string SettingsPath() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        // Without any home the working directory is all there is.
        const std::string home = HomeFolder();
        base = home.empty() ? ".config" : home + "/.config";
    }
    const std::string folder = base + "/" + kAppTitle;
    // A folder that cannot be made shows up as the write error at exit.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        (void)mkdir(folder.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos) break;
    }
    return folder + "/" + kSettingsFileName;
}

// Qt's xcb plugin ends the process with exit(1) when the X connection
// breaks (the X server or the session is gone), from inside the event loop.
// The settings file needs no X: written from an exit handler, which runs
// while the form and its controls still exist.
MainForm* formAtExit = nullptr;

void SaveSettingsAtExit() {
    if (formAtExit == nullptr) return;
    try {
        formAtExit->SaveSettings();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvelle: %s.\n", e.what());  // no display left for the box
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!X11Reachable()) {
        std::fputs(
            "quorvelle: no X11 display to connect to (DISPLAY is unset or unreachable).\n"
            "The cursor lock needs X11: run Quorvelle in an X11 session, or under XWayland\n"
            "with DISPLAY set.\n",
            stderr);
        return 1;
    }
    // On a Wayland desktop Qt would pick Wayland, where no program may confine
    // the pointer; XWayland gives us X11.
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
    QApplication::setDesktopFileName(QStringLiteral("quorvelle"));
    QApplication::setQuitOnLastWindowClosed(false);  // the window hides; only Exit ends the program
    QApplication::setWindowIcon(qt::MainIcon());
    QApplication::setFont(qt::FormFont());

    if (!qt::AcquireSingleInstance()) {
        qt::ShowMessageBox(nullptr, false, QString::fromUtf8(kAppTitle) + QString::fromUtf8(kAlreadyRunningSuffix));
        return 0;
    }

    x11::X11Connection* x = x11::X11Connection::FromQt();
    if (x == nullptr) {
        std::fputs("quorvelle: Qt is not running on X11; the cursor lock needs X11.\n", stderr);
        return 1;
    }

    x11::X11KeyNames keyNames;
    x11::X11Lock lockOs(*x);
    x11::X11HotKeys hotKeys(*x);
    qt::QtTray tray;
    qt::MainWindow window(keyNames, [&hotKeys](quint32 keycode, quint32 state) {
        return hotKeys.VirtualKeyOfKeycode(static_cast<xcb_keycode_t>(keycode), state);
    });
    qt::QtApplication application(window, *x);
    Utf8FileCodec codec;
    FormServices services{lockOs, hotKeys, keyNames, tray, codec, SettingsPath(), "\n"};
    MainForm form(window, application, services);
    window.SetForm(&form);
    tray.SetForm(&form);

    x11::X11EventFilter filter(*x, hotKeys, lockOs,
                               [&form](HotKeySlot slot) { form.Guarded([&form, slot] { form.OnHotKey(slot); }); });
    app.installNativeEventFilter(&filter);

    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&form, &window] {
            char byte;
            [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
            form.Guarded([&window] { window.Close(); });
        });
        std::signal(SIGTERM, OnTerminate);
        std::signal(SIGINT, OnTerminate);
        std::signal(SIGHUP, OnTerminate);
    }

    formAtExit = &form;
    std::atexit(SaveSettingsAtExit);

    form.Guarded([&form] { form.Create(); });
    window.ShowFirstTime();
    QApplication::exec();
    form.Guarded([&form] { form.Destroy(); });
    formAtExit = nullptr;  // the form ends with main; the handler runs later
    return 0;
}
