#include "linux/portal/PortalHotKeys.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>

#include "form/MainForm.h"
#include "linux/portal/PortalShortcut.h"
#include "linux/portal/ShortcutRules.h"
#include "text/Texts.h"

namespace quorvelle::portal {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
// The calls return at once (the answers come as signals); one that takes
// longer is a portal that does not work.
constexpr int kCallTimeoutMs = 5000;

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

TextId DescriptionOf(HotKeySlot slot) {
    switch (slot) {
        case HotKeySlot::Show:
            return TextId::PortalShowKey;
        case HotKeySlot::Lock:
            return TextId::PortalLockKey;
        case HotKeySlot::Free:
            break;
    }
    return TextId::PortalFreeKey;
}

// A session handle comes as a string from most portals, as a path from some.
QString PathText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return v.value<QDBusObjectPath>().path();
    }
    return v.toString();
}

}  // namespace

bool GlobalShortcutsAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // Unsandboxed, the portal knows a program by its desktop file only when
    // told, and only before any other call on the connection. A portal
    // older than its registry answers with an error: no matter. No portal
    // on the bus, or none that answers, is the end of it.
    QDBusMessage registry = QDBusMessage::createMethodCall(Latin1(kService), Latin1(kPath),
                                                           QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                           QStringLiteral("Register"));
    registry.setArguments({QStringLiteral(QUORVELLE_APP_ID), QVariantMap{}});
    const QDBusMessage registered = bus.call(registry, QDBus::Block, kCallTimeoutMs);
    const QString error = registered.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        Latin1(kService), Latin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({Latin1(kInterface), QStringLiteral("version")});
    const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

PortalHotKeys::PortalHotKeys() : bus_(QDBusConnection::sessionBus()) {
    RegisterShortcutTypes();
    bus_.connect(Latin1(kService), Latin1(kPath), Latin1(kInterface), QStringLiteral("Activated"), this,
                 SLOT(OnActivated(QDBusMessage)));
    bus_.connect(Latin1(kService), Latin1(kPath), Latin1(kInterface), QStringLiteral("Deactivated"), this,
                 SLOT(OnDeactivated(QDBusMessage)));
}

PortalHotKeys::~PortalHotKeys() {
    StopWaiting();
    CloseSession();
}

bool PortalHotKeys::Register(HotKeySlot slot, HotKeyCode code) {
    if (ShortcutTrigger(code).empty()) return false;
    // As Windows does, a combination already registered is refused.
    for (const auto& [other, held] : wanted_) {
        if (other != slot && held == code) return false;
    }
    wanted_[slot] = code;
    RebindLater();
    return true;
}

void PortalHotKeys::Unregister(HotKeySlot slot) {
    if (wanted_.erase(slot) != 0) RebindLater();
}

void PortalHotKeys::RebindLater() {
    // The keys registered one after another (at start, or a key released
    // and registered again) are bound in one round.
    if (rebindQueued_) return;
    rebindQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebindQueued_ = false;
        Rebind();
    });
}

QString PortalHotKeys::NextToken() {
    return QStringLiteral("quorvelle%1").arg(++tokens_);
}

void PortalHotKeys::StopWaiting() {
    if (!awaited_.isEmpty()) {
        bus_.disconnect(Latin1(kService), awaited_, Latin1(kRequestInterface), QStringLiteral("Response"), this,
                        SLOT(OnResponse(QDBusMessage)));
    }
    awaited_.clear();
    step_ = Step::None;
}

void PortalHotKeys::CloseSession() {
    if (session_.isEmpty()) return;
    const QDBusMessage close =
        QDBusMessage::createMethodCall(Latin1(kService), session_, Latin1(kSessionInterface), QStringLiteral("Close"));
    bus_.call(close, QDBus::NoBlock);
    session_.clear();
}

void PortalHotKeys::Rebind() {
    StopWaiting();
    CloseSession();
    asked_.clear();
    for (const auto& [slot, code] : wanted_) asked_.push_back(slot);
    if (asked_.empty()) return;
    const QString token = NextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), NextToken());
    if (!Request(Step::CreateSession, "CreateSession", {options}, token)) RefuseAll();
}

bool PortalHotKeys::Request(Step step, const char* method, const QList<QVariant>& args, const QString& token) {
    // Listening before the call, at the path the token gives: the answer
    // may come before the call returns.
    awaited_ =
        QString::fromStdString(PortalObjectPath("request", bus_.baseService().toStdString(), token.toStdString()));
    step_ = step;
    bus_.connect(Latin1(kService), awaited_, Latin1(kRequestInterface), QStringLiteral("Response"), this,
                 SLOT(OnResponse(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(Latin1(kService), Latin1(kPath), Latin1(kInterface), Latin1(method));
    call.setArguments(args);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        StopWaiting();
        return false;
    }
    // A portal older than the token rule answers where it says.
    const QString handle = PathText(reply.arguments().constFirst());
    if (!handle.isEmpty() && handle != awaited_) {
        StopWaiting();
        awaited_ = handle;
        step_ = step;
        bus_.connect(Latin1(kService), awaited_, Latin1(kRequestInterface), QStringLiteral("Response"), this,
                     SLOT(OnResponse(QDBusMessage)));
    }
    return true;
}

void PortalHotKeys::Bind() {
    const Language language = form_ != nullptr ? form_->ShownLanguage() : Language::Chinese;
    QList<Shortcut> shortcuts;
    for (HotKeySlot slot : asked_) {
        const auto wanted = wanted_.find(slot);
        if (wanted == wanted_.end()) continue;
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), QString::fromUtf8(Text(DescriptionOf(slot), language)));
        properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(ShortcutTrigger(wanted->second)));
        const std::string_view id = ShortcutId(slot);
        shortcuts.push_back(Shortcut{QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())), properties});
    }
    const QString token = NextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    const QList<QVariant> args = {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts),
                                  QString(), options};
    if (!Request(Step::Bind, "BindShortcuts", args, token)) RefuseAll();
}

void PortalHotKeys::OnResponse(const QDBusMessage& message) {
    if (message.path() != awaited_ || message.arguments().size() < 2) return;
    const Step step = step_;
    StopWaiting();
    const bool granted = message.arguments().at(0).toUInt() == 0;
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    if (step == Step::CreateSession) {
        session_ = granted ? PathText(results.value(QStringLiteral("session_handle"))) : QString();
        // Keys changed meanwhile: the round queued closes this session and
        // binds them.
        if (rebindQueued_) return;
        if (session_.isEmpty()) {
            RefuseAll();
            return;
        }
        Bind();
        return;
    }
    // An answer about keys changed since is no answer about the keys now.
    if (step != Step::Bind || rebindQueued_) return;
    // A user who turned the binding down, or a portal that failed: none.
    std::vector<std::string> bound;
    if (granted) {
        const auto list = qdbus_cast<QList<Shortcut>>(results.value(QStringLiteral("shortcuts")));
        for (const Shortcut& s : list) bound.push_back(s.Id.toStdString());
    }
    Refuse(UnboundSlots(asked_, bound));
}

void PortalHotKeys::RefuseAll() {
    Refuse(asked_);
}

void PortalHotKeys::Refuse(const std::vector<HotKeySlot>& keys) {
    if (keys.empty()) return;
    // A key refused is no longer asked for: the form holds it as refused
    // until it is registered again.
    for (HotKeySlot slot : keys) wanted_.erase(slot);
    asked_.erase(std::remove_if(asked_.begin(), asked_.end(),
                                [&keys](HotKeySlot s) { return std::find(keys.begin(), keys.end(), s) != keys.end(); }),
                 asked_.end());
    if (form_ != nullptr) form_->Dispatch(form_event::HotKeysRefused{keys});
}

std::optional<HotKeySlot> PortalHotKeys::SlotOfSignal(const QDBusMessage& message) const {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || session_.isEmpty() || PathText(args.at(0)) != session_) return std::nullopt;
    const auto slot = SlotOfShortcutId(args.at(1).toString().toStdString());
    if (!slot || std::find(asked_.begin(), asked_.end(), *slot) == asked_.end()) return std::nullopt;
    return slot;
}

void PortalHotKeys::OnActivated(const QDBusMessage& message) {
    if (const auto slot = SlotOfSignal(message); slot && form_ != nullptr) {
        form_->Dispatch(form_event::HotKeyPressed{*slot});
    }
}

void PortalHotKeys::OnDeactivated(const QDBusMessage& message) {
    if (const auto slot = SlotOfSignal(message); slot && form_ != nullptr) {
        form_->Dispatch(form_event::HotKeyReleased{*slot});
    }
}

}  // namespace quorvelle::portal
