// The cursor lock's system side on GNOME: our GNOME Shell extension
// (gnome-extension/) holds mutter's own barriers, which confine the real
// pointer for every client, Wayland and Xwayland alike; this asks it over
// the session bus. Windows are the shell's (Meta.Window ids), so auto-lock
// sees native Wayland windows too. The extension drops the barriers by itself
// when the window loses the focus and when this program leaves the bus, so a
// crash or SIGKILL leaves no cursor trapped.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <optional>
#include <string>

#include "lock/AutoLock.h"
#include "lock/CursorLock.h"

namespace quorvelle::gnome {

// The extension's name on the session bus.
inline constexpr const char* kShellService = "io.github.quorvelle.Shell";

// Whether the extension is running in this session (its name is on the bus).
bool ExtensionOnSessionBus();

class GnomeLock final : public QObject, public LockOs, public ProgramOs {
    Q_OBJECT

public:
    GnomeLock();
    GnomeLock(const GnomeLock&) = delete;
    GnomeLock& operator=(const GnomeLock&) = delete;

    // Where the lock's events go; called on the event loop as the
    // extension's signals come.
    void SetOnEvent(std::function<void(LockEvent, WindowId)> handler) { onEvent_ = std::move(handler); }

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    std::optional<Rect> ClientRect(WindowId window) override;
    std::optional<Rect> MonitorRect(WindowId window) override;
    std::string ProgramOf(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    // False while the extension is off the bus (turned off, or the shell
    // restarting): nothing holds the cursor then.
    bool HoldsCursor() override { return extensionOnBus_; }
    bool IsLockable(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    Rect Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

private slots:
    void OnFocusChanged(qulonglong window);
    void OnWindowChanged(qulonglong window);
    void OnWindowGone(qulonglong window);
    void OnClipDropped(qulonglong window);
    void OnDesktopChanged();
    void OnExtensionGone();
    void OnExtensionBack();

private:
    struct Facts {
        bool Exists = false;
        std::string Title;
        std::string Program;
        quint32 Pid = 0;
        std::string Kind;
        Rect Frame, Client, Monitor;
        bool Minimized = false;
    };

    // One call to the extension; nullopt when it did not answer in time.
    std::optional<QVariantList> Call(const char* method, const QVariantList& args = {});
    // The window's facts, asked once for the handler that runs now.
    const Facts& FactsOf(WindowId window);
    void Tell(LockEvent event, WindowId window);
    // What was read stands until the next signal or the next pass of the
    // event loop: one handler's many questions cost one call each.
    void Forget();
    void ForgetLater();

    QDBusConnection bus_;
    std::function<void(LockEvent, WindowId)> onEvent_;
    WindowId watched_ = 0;
    std::optional<std::pair<WindowId, Facts>> facts_;
    std::optional<WindowId> focus_;
    std::optional<Rect> desktop_;
    bool forgetQueued_ = false;
    bool extensionOnBus_ = true;
};

}  // namespace quorvelle::gnome
