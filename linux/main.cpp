// The program entry on Linux: what the start-up asks of this system (stdout
// and stderr, an X11 display, which the cursor lock needs, the instance
// socket per user and display, the Qt form until it closes).
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFontDatabase>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/CommandLine.h"
#include "form/MainForm.h"
#include "form/StartUp.h"
#include "linux/ChineseFace.h"
#include "linux/CommandClient.h"
#include "linux/CommandListener.h"
#include "linux/InstancePath.h"
#include "linux/SingleInstance.h"
#include "linux/UserFolders.h"
#include "linux/XdgAutostart.h"
#include "linux/gnome/GnomeLock.h"
#include "linux/keys/KeyTable.h"
#include "linux/portal/PortalHotKeys.h"
#include "linux/qt/MainWindow.h"
#include "linux/qt/QtApplication.h"
#include "linux/qt/QtKeyNames.h"
#include "linux/qt/QtTray.h"
#include "linux/sway/SwayLock.h"
#include "linux/sway/SwayReleaseWatch.h"
#include "linux/x11/X11Connection.h"
#include "linux/x11/X11EventFilter.h"
#include "linux/x11/X11HotKeys.h"
#include "linux/x11/X11Lock.h"
#include "linux/x11/X11ServerKind.h"
#include "linux/x11/X11StartQueries.h"
#include "lock/LockBackend.h"

namespace {

using namespace quorvelle;

int signalPipe[2] = {-1, -1};

// Only tells the event loop, which ends the session's way.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

constexpr const char* kProgramName = "quorvelle";

// The display we reach, as its server names it; nullopt when none answers.
// The connection that asked stays open, the lock's own from here on.
std::optional<std::string> ReachableDisplay(std::unique_ptr<x11::X11Connection>& connection) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return std::nullopt;
    int screen = 0;
    connection = x11::X11Connection::Adopt(xcb_connect(nullptr, &screen), screen);
    if (!connection) return std::nullopt;
    return qt::DisplayOf(connection->Conn());
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What this session says of itself, for the choice of the lock's backend.
DesktopFacts FactsOfDesktop(xcb_connection_t* x) {
    DesktopFacts facts;
    facts.WaylandDisplay = EnvironmentValue("WAYLAND_DISPLAY");
    facts.SessionType = EnvironmentValue("XDG_SESSION_TYPE");
    facts.CurrentDesktop = EnvironmentValue("XDG_CURRENT_DESKTOP");
    facts.SwaySocket = EnvironmentValue("SWAYSOCK");
    facts.XServerIsXwayland = x11::IsXwayland(x);
    // Asked only where it could matter: the bus costs an X11 start nothing.
    if (facts.XServerIsXwayland) facts.GnomeExtensionOnBus = gnome::ExtensionOnSessionBus();
    return facts;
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

// On sway the X11 barriers hold nothing (Xwayland's pointer is the
// compositor's): sway's own IPC holds the cursor, for X and Wayland windows
// alike. nullptr: not sway under Xwayland, or its socket does not answer;
// `facts` learn whether it did.
std::unique_ptr<sway::SwayLock> MakeSwayLock(DesktopFacts& facts) {
    if (!facts.XServerIsXwayland || facts.SwaySocket.empty()) return nullptr;
    auto lock = sway::SwayLock::Open();
    facts.SwayAnswers = lock != nullptr;
    if (!lock) std::fputs("quorvelle: SWAYSOCK is set but sway's IPC does not answer.\n", stderr);
    return lock;
}

// On GNOME with our Shell extension running, the lock asks it to hold the
// cursor (mutter's barriers hold it for every client, Xwayland's do not);
// null for the other backends.
std::unique_ptr<gnome::GnomeLock> MakeGnomeLock(LockBackendKind backend) {
    if (backend != LockBackendKind::GnomeShell) return nullptr;
    return std::make_unique<gnome::GnomeLock>();
}

// On a Wayland session X11's key grabs fire only while an X11 window has the
// keyboard; the desktop portal's global shortcuts, where it has them, fire
// wherever it is. null: the X11 grabs.
std::unique_ptr<portal::PortalHotKeys> MakePortalHotKeys(const DesktopFacts& facts) {
    if (!IsWaylandSession(facts) || !portal::GlobalShortcutsAvailable()) return nullptr;
    return std::make_unique<portal::PortalHotKeys>();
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

    StartStep Tell(StartMessage kind, const std::string& text) override {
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
            case StartMessage::Failure:
                PrintLine(stderr, text);
                break;
        }
        return std::nullopt;
    }

    std::optional<int> CheckEnvironment() override {
        const std::optional<std::string> display = ReachableDisplay(lockConnection_);
        if (!display) {
            std::fputs(
                "quorvelle: no X11 display to connect to (DISPLAY is unset or unreachable).\n"
                "The cursor lock needs X11: run Quorvelle in an X11 session, or under XWayland\n"
                "with DISPLAY set.\n",
                stderr);
            return 1;
        }
        instanceName_ = qt::InstancePath(getuid(), *display);
        // Answered while Qt starts.
        x11::AskAtStart(*lockConnection_);
        return std::nullopt;
    }

    Delivery Send(ControlCommand command, CommandOutcome& outcome) override {
        return qt::SendToInstance(instanceName_, command, outcome);
    }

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
    // A Chinese locale with no face for Chinese (no CJK font installed, say
    // a bare system without the package's recommendations) shows English;
    // a Language chosen in the settings is shown as chosen.
    Language SystemLanguage() override {
        const Language locale = LanguageOfEnvironment(EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"),
                                                      EnvironmentValue("LANG"));
        // Fontconfig is asked only where it could matter.
        return locale == Language::Chinese ? ShowableLanguage(locale, qt::ChineseFaceInstalled()) : locale;
    }

    StartStep ShowAlreadyRunning(const std::string& text) override {
        StartQt();
        qt::ShowMessageBox(nullptr, false, QString::fromStdString(text));
        return std::nullopt;
    }

    Result<int, StartFailure> RunForm(bool minimized) override {
        StartQt();
        x11::X11Connection* x = x11::X11Connection::FromQt();
        if (x == nullptr) {
            std::fputs("quorvelle: Qt is not running on X11; the cursor lock needs X11.\n", stderr);
            return 1;
        }
        QApplication& app = *app_;

        qt::QtKeyNames keyNames;
        x11::X11Lock x11Lock(*x, std::move(lockConnection_));
        // On the lock's connection: its answers need no pass through Qt's reader thread.
        DesktopFacts facts = FactsOfDesktop(x11Lock.Connection().Conn());
        const std::unique_ptr<sway::SwayLock> swayLock = MakeSwayLock(facts);
        const LockBackendKind backend = ChooseLockBackend(facts);
        if (backend == LockBackendKind::None) {
            // The X windows are still seen (the caption, the auto-lock
            // list), but a lock is refused and says why.
            x11Lock.SetHoldsCursor(false);
            std::fputs(
                "quorvelle: this is Xwayland, where X11 cannot hold the cursor, and no backend of this desktop "
                "was found (sway's IPC, the GNOME Shell extension); no lock will be taken.\n",
                stderr);
        }
        const std::unique_ptr<gnome::GnomeLock> gnomeLock = MakeGnomeLock(backend);
        const bool onSway = backend == LockBackendKind::Sway && swayLock;
        LockOs& lockOs = onSway      ? static_cast<LockOs&>(*swayLock)
                         : gnomeLock ? static_cast<LockOs&>(*gnomeLock)
                                     : x11Lock;
        ProgramOs& programs = onSway      ? static_cast<ProgramOs&>(*swayLock)
                              : gnomeLock ? static_cast<ProgramOs&>(*gnomeLock)
                                          : x11Lock;
        x11::X11HotKeys hotKeys(*x, &x11Lock.Connection());
        const std::unique_ptr<portal::PortalHotKeys> portalKeys = MakePortalHotKeys(facts);
        HotKeyOs& keys = portalKeys ? static_cast<HotKeyOs&>(*portalKeys) : hotKeys;
        qt::QtTray tray;
        qt::XdgAutostart autostart;
        qt::MainWindow window(keyNames, [&hotKeys](quint32 keycode, quint32 state) {
            return hotKeys.VirtualKeyOfKeycode(static_cast<xcb_keycode_t>(keycode), state);
        });
        qt::QtApplication application(window, *x);
        Utf8FileCodec codec;
        StderrLog errors;
        FormServices services{lockOs,    window, programs, keys,           keyNames, tray,
                              autostart, codec,  errors,   SettingsPath(), "\n"};
        services.SystemLanguage = SystemLanguage();
        MainForm form(window, application, services);
        window.SetForm(&form);
        window.SetOnLockInForce([&hotKeys](bool inForce) { hotKeys.SetLockInForce(inForce); });
        tray.SetForm(&form);
        if (portalKeys) portalKeys->SetForm(&form);

        x11::X11EventFilter filter(*x, hotKeys,
                                   [&form](HotKeySlot slot) { form.Dispatch(form_event::HotKeyPressed{slot}); });
        filter.SetOnHotKeyReleased([&form](HotKeySlot slot) { form.Dispatch(form_event::HotKeyReleased{slot}); });
        app.installNativeEventFilter(&filter);
        const auto onLockEvent = [&form](LockEvent event, WindowId window) {
            form.Dispatch(form_event::Lock{event, window});
        };
        if (onSway) {
            swayLock->SetOnEvent(onLockEvent);
        } else if (gnomeLock) {
            gnomeLock->SetOnEvent(onLockEvent);
        } else {
            x11Lock.SetOnEvent(onLockEvent);
        }

        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
            auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(notifier, &QSocketNotifier::activated, [&form] {
                char byte;
                [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
                // A session end: a write that fails goes to stderr, not
                // to a box nobody may answer, and the program ends.
                form.Dispatch(form_event::SessionEnd{});
                QApplication::quit();
            });
            std::signal(SIGTERM, OnTerminate);
            std::signal(SIGINT, OnTerminate);
            std::signal(SIGHUP, OnTerminate);
        }

        formAtExit = &form;
        std::atexit(SaveSettingsAtExit);

        form.Dispatch(form_event::Create{});
        std::optional<qt::CommandListener> commands;
        if (instance_ && instance_->Listener() >= 0) {
            commands.emplace(
                instance_->Listener(),
                [&form](ControlCommand command, const CommandAnswer& answer) {
                    form.Dispatch(form_event::Command{command, &answer});
                },
                [&form] { return form.AcceptsCommands(); });
        }
        if (minimized) {
            window.CenterOnScreen();  // only the tray icon for now; centred when it comes
            // With no tray an icon alone would leave nothing to reach the
            // program by: an iconic window in the task list instead, put
            // away to the tray once one comes, unless it was opened meanwhile.
            if (!qt::TrayAvailable()) {
                window.showMinimized();
                qt::HideWhenTrayAppears(window);
            }
        } else {
            window.ShowFirstTime();
        }
        QApplication::exec();
        form.Dispatch(form_event::Destroy{});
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
    // Opened to learn the display's name; the lock's once the form runs.
    std::unique_ptr<x11::X11Connection> lockConnection_;
    std::optional<qt::SingleInstance> instance_;
    std::optional<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
    // The program's own helper on sway, started by the program itself.
    if (argc == 2 && std::strcmp(argv[1], sway::kWatcherArgument) == 0) return sway::RunReleaseWatcher();
    LinuxStartUp host(argv[0]);
    return StartUp(std::vector<std::string>(argv + 1, argv + argc), host);
}
