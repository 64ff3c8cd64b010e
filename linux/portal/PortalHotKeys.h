// System-wide hot keys on a Wayland session: the desktop portal's global
// shortcuts (org.freedesktop.portal.GlobalShortcuts), which fire wherever the
// keyboard is, where X11's key grabs under Xwayland fire only while an X11
// window has it. The portal binds a session's shortcuts once, so every change
// of the keys closes the session and binds the keys in force in a new one.
// Its answer comes later (the desktop may ask the user first): a key it left
// unbound is reported then, as refused.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "hotkeys/HotKeyRegistration.h"

namespace quorvelle {
class MainForm;
}

namespace quorvelle::portal {

// Whether the session bus has a desktop portal with global shortcuts: the
// interface's version property answers. Names this program to the portal by
// its desktop file's id first.
bool GlobalShortcutsAvailable();

class PortalHotKeys final : public QObject, public HotKeyOs {
    Q_OBJECT

public:
    PortalHotKeys();
    ~PortalHotKeys() override;
    PortalHotKeys(const PortalHotKeys&) = delete;
    PortalHotKeys& operator=(const PortalHotKeys&) = delete;

    // Where presses, releases and later refusals go, and the language of
    // the shortcuts' descriptions.
    void SetForm(MainForm* form) { form_ = form; }

    // True once the key is asked for (the answer comes later); false at
    // once for a combination another slot holds or one with no trigger.
    bool Register(HotKeySlot slot, HotKeyCode code) override;
    void Unregister(HotKeySlot slot) override;

private slots:
    void OnResponse(const QDBusMessage& message);
    void OnActivated(const QDBusMessage& message);
    void OnDeactivated(const QDBusMessage& message);

private:
    enum class Step { None, CreateSession, Bind };

    void RebindLater();
    void Rebind();
    void Bind();
    // Sends a request and waits for its Response at the path its token gives.
    bool Request(Step step, const char* method, const QList<QVariant>& args, const QString& token);
    void StopWaiting();
    void CloseSession();
    // Every key asked for in this round is refused.
    void RefuseAll();
    void Refuse(const std::vector<HotKeySlot>& keys);
    // The slot of a signal of this session's, if it names one of ours.
    std::optional<HotKeySlot> SlotOfSignal(const QDBusMessage& message) const;
    QString NextToken();

    QDBusConnection bus_;
    MainForm* form_ = nullptr;
    std::map<HotKeySlot, HotKeyCode> wanted_;
    std::vector<HotKeySlot> asked_;  // the slots of the round under way
    QString session_;
    QString awaited_;  // the request path whose Response is awaited
    Step step_ = Step::None;
    bool rebindQueued_ = false;
    unsigned tokens_ = 0;
};

}  // namespace quorvelle::portal
