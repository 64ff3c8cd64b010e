// The program entry on Linux: what the start-up asks of this system (stdout
// and stderr, an X11 display, which the cursor lock needs, the instance
// socket per user and display, the Qt form until it closes).
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "form/CommandLine.h"
#include "form/MainForm.h"
#include "form/StartUp.h"
#include "linux/ChineseFace.h"
#include "linux/SingleInstance.h"
#include "linux/UserFolders.h"
#include "linux/XdgAutostart.h"
#include "linux/keys/KeyTable.h"
#include "linux/qt/MainWindow.h"
#include "linux/qt/QtApplication.h"
#include "linux/qt/QtTray.h"
#include "linux/x11/X11Connection.h"
#include "linux/x11/X11EventFilter.h"
#include "linux/x11/X11HotKeys.h"
#include "linux/x11/X11Lock.h"

namespace {

using namespace quorvelle;

int signalPipe[2] = {-1, -1};

// Only tells the event loop; the loop closes the form as the Exit button does.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

constexpr const char* kProgramName = "quorvelle";

// The display we reach, as its server names it; nullopt when none answers.
std::optional<std::string> ReachableDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return std::nullopt;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<std::string> name;
    if (xcb_connection_has_error(c) == 0) name = qt::DisplayOf(c);
    xcb_disconnect(c);
    return name;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void PrintLine(std::FILE* to, const std::string& text) {
    std::fputs((text + "\n").c_str(), to);
}

// $XDG_CONFIG_HOME/Quorvelle/Quorvelle.ini, ~/.config when it is unset or not
// absolute; the folders are made as needed. Empty with no home at all.
std::string SettingsPath() {
    const std::string config = qt::ConfigHome();
    if (config.empty()) {
        std::fputs(
            "quorvelle: no home folder (HOME is unset and the user has no password entry); "
            "the settings stay at their defaults and are not written.\n",
            stderr);
        return "";
    }
    const std::string folder = config + "/" + kAppTitle;
    // A folder that cannot be made shows up as the write error at exit.
    (void)qt::MakeUserFolder(folder);
    return folder + "/" + kSettingsFileName;
}

// Qt's xcb plugin ends the process with exit(1) when the X connection
// breaks (the X server or the session is gone), from inside the event loop.
// The settings file needs no X: written from an exit handler, which runs
// while the form and its controls still exist.
MainForm* formAtExit = nullptr;

void SaveSettingsAtExit() {
    if (formAtExit != nullptr) formAtExit->SaveSettingsAtSessionEnd();
}

// No display is left for a box at the session's end: stderr says it.
class StderrLog final : public ErrorLog {
public:
    void Write(const std::string& text) override { std::fprintf(stderr, "quorvelle: %s\n", text.c_str()); }
};

// The start-up on Linux: stdout and stderr for what it says, an X display
// first, the instance socket as guard and channel, the Qt form.
class LinuxStartUp final : public StartUpHost {
public:
    explicit LinuxStartUp(char* argv0) : argv0_(argv0) {}

    std::string ProgramName() override { return kProgramName; }

    void Tell(StartMessage kind, const std::string& text) override {
        switch (kind) {
            case StartMessage::Help:
                std::fputs(text.c_str(), stdout);
                break;
            case StartMessage::Version:
                PrintLine(stdout, text);
                break;
            case StartMessage::UsageError:
                std::fputs(text.c_str(), stderr);
                break;
            case StartMessage::Error:
                PrintLine(stderr, text);
                break;
        }
    }

    std::optional<int> CheckEnvironment() override {
        const std::optional<std::string> display = ReachableDisplay();
        if (!display) {
            std::fputs(
                "quorvelle: no X11 display to connect to (DISPLAY is unset or unreachable).\n"
                "The cursor lock needs X11: run Quorvelle in an X11 session, or under XWayland\n"
                "with DISPLAY set.\n",
                stderr);
            return 1;
        }
        instanceName_ = qt::InstancePath(getuid(), *display);
        return std::nullopt;
    }

    Delivery Send(ControlCommand command) override { return qt::SendToInstance(instanceName_, command); }

    InstanceGuard TakeGuard() override {
        instance_.emplace(instanceName_);
        switch (instance_->Acquire()) {
            case qt::SingleInstance::Guard::Acquired:
                return InstanceGuard::Acquired;
            case qt::SingleInstance::Guard::Running:
                return InstanceGuard::Running;
            case qt::SingleInstance::Guard::Unguarded:
                break;
        }
        return InstanceGuard::Unguarded;
    }

    std::string SettingsFilePath() override {
        // The path alone, without the running one's folders made or a word
        // about a missing home: that instance has said it.
        const std::string config = qt::ConfigHome();
        return config.empty() ? "" : config + "/" + kAppTitle + "/" + kSettingsFileName;
    }
    Language SystemLanguage() override {
        return qt::ShownLanguage(LanguageOfEnvironment(EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"),
                                                       EnvironmentValue("LANG")),
                                 qt::ChineseFaceInstalled());
    }

    void ShowAlreadyRunning(const std::string& text) override {
        StartQt();
        qt::ShowMessageBox(nullptr, false, QString::fromStdString(text));
    }

    int RunForm(bool minimized) override {
        StartQt();
        x11::X11Connection* x = x11::X11Connection::FromQt();
        if (x == nullptr) {
            std::fputs("quorvelle: Qt is not running on X11; the cursor lock needs X11.\n", stderr);
            return 1;
        }
        QApplication& app = *app_;

        x11::X11KeyNames keyNames;
        x11::X11Lock lockOs(*x);
        x11::X11HotKeys hotKeys(*x);
        qt::QtTray tray;
        qt::XdgAutostart autostart;
        qt::MainWindow window(keyNames, [&hotKeys](quint32 keycode, quint32 state) {
            return hotKeys.VirtualKeyOfKeycode(static_cast<xcb_keycode_t>(keycode), state);
        });
        qt::QtApplication application(window, *x);
        Utf8FileCodec codec;
        StderrLog errors;
        FormServices services{lockOs,    window, lockOs, hotKeys,        keyNames, tray,
                              autostart, codec,  errors, SettingsPath(), "\n"};
        services.SystemLanguage = SystemLanguage();
        MainForm form(window, application, services);
        window.SetForm(&form);
        tray.SetForm(&form);

        x11::X11EventFilter filter(*x, hotKeys, lockOs,
                                   [&form](HotKeySlot slot) { form.Guarded([&form, slot] { form.OnHotKey(slot); }); });
        filter.SetOnHotKeyReleased(
            [&form](HotKeySlot slot) { form.Guarded([&form, slot] { form.OnHotKeyReleased(slot); }); });
        app.installNativeEventFilter(&filter);
        lockOs.SetOnEvent([&form](LockEvent event, WindowId window) {
            form.Guarded([&form, event, window] { form.OnLockEvent(event, window); });
        });

        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
            auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(notifier, &QSocketNotifier::activated, [&form] {
                char byte;
                [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
                form.Guarded([&form] { form.Exit(); });
            });
            std::signal(SIGTERM, OnTerminate);
            std::signal(SIGINT, OnTerminate);
            std::signal(SIGHUP, OnTerminate);
        }

        formAtExit = &form;
        std::atexit(SaveSettingsAtExit);

        form.Guarded([&form] { form.Create(); });
        std::optional<qt::CommandListener> commands;
        if (instance_ && instance_->Listener() >= 0) {
            commands.emplace(
                instance_->Listener(),
                [&form](ControlCommand command) { form.Guarded([&form, command] { form.OnControlCommand(command); }); },
                [&form] { return form.AcceptsCommands(); });
        }
        if (minimized) {
            window.CenterOnScreen();  // only the tray icon for now; centred when it comes
        } else {
            window.ShowFirstTime();
        }
        QApplication::exec();
        form.Guarded([&form] { form.Destroy(); });
        formAtExit = nullptr;  // the form ends with main; the handler runs later
        return 0;
    }

private:
    void StartQt() {
        if (app_) return;
        // On a Wayland desktop Qt would pick Wayland, where no program may
        // confine the pointer; XWayland gives us X11.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt reads no option of ours, nor any of its own.
        app_.emplace(qtArgc_, &argv0_);
        QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
        QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
        QApplication::setDesktopFileName(QStringLiteral("io.github.quorvelle.Quorvelle"));
        QApplication::setQuitOnLastWindowClosed(false);  // the window hides; only Exit ends the program
        QApplication::setWindowIcon(qt::MainIcon());
        QApplication::setFont(qt::FormFont());
    }

    char* argv0_;
    int qtArgc_ = 1;
    std::string instanceName_;
    std::optional<qt::SingleInstance> instance_;
    std::optional<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
    LinuxStartUp host(argv[0]);
    return StartUp(std::vector<std::string>(argv + 1, argv + argc), host);
}
