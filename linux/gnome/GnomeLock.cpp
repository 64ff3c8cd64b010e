#include "linux/gnome/GnomeLock.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <algorithm>

#include "core/Text.h"

namespace quorvelle::gnome {

namespace {

constexpr const char* kPath = "/io/github/quorvelle/Shell";
constexpr const char* kInterface = "io.github.quorvelle.Shell1";
// The shell answers on its main loop; a call that takes longer is treated
// as unanswered rather than freezing our window.
constexpr int kCallTimeoutMs = 1000;
constexpr std::size_t kMaxTitleBytes = 254;

Rect RectOf(const QVariant& v) {
    const QDBusArgument arg = v.value<QDBusArgument>();
    qint32 x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return Rect{x, y, x + w, y + h};
}

Rect PartOn(const Rect& r, const Rect& desktop) {
    return Rect{std::max(r.Left, desktop.Left), std::max(r.Top, desktop.Top), std::min(r.Right, desktop.Right),
                std::min(r.Bottom, desktop.Bottom)};
}

std::string Text(const QVariant& v) {
    return v.toString().toStdString();
}

}  // namespace

bool ExtensionOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(QString::fromLatin1(kShellService)).value();
}

GnomeLock::GnomeLock() : bus_(QDBusConnection::sessionBus()) {
    const QString service = QString::fromLatin1(kShellService), path = QString::fromLatin1(kPath),
                  iface = QString::fromLatin1(kInterface);
    bus_.connect(service, path, iface, QStringLiteral("FocusChanged"), this, SLOT(OnFocusChanged(qulonglong)));
    bus_.connect(service, path, iface, QStringLiteral("WindowChanged"), this, SLOT(OnWindowChanged(qulonglong)));
    bus_.connect(service, path, iface, QStringLiteral("WindowGone"), this, SLOT(OnWindowGone(qulonglong)));
    bus_.connect(service, path, iface, QStringLiteral("ClipDropped"), this, SLOT(OnClipDropped(qulonglong)));
    bus_.connect(service, path, iface, QStringLiteral("DesktopChanged"), this, SLOT(OnDesktopChanged()));
    auto* watcher = new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &GnomeLock::OnExtensionGone);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &GnomeLock::OnExtensionBack);
}

std::optional<QVariantList> GnomeLock::Call(const char* method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(kShellService), QString::fromLatin1(kPath),
                                                    QString::fromLatin1(kInterface), QString::fromLatin1(method));
    m.setArguments(args);
    const QDBusMessage reply = bus_.call(m, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
}

void GnomeLock::Forget() {
    facts_.reset();
    focus_.reset();
    desktop_.reset();
}

void GnomeLock::ForgetLater() {
    if (forgetQueued_) return;
    forgetQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        forgetQueued_ = false;
        Forget();
    });
}

const GnomeLock::Facts& GnomeLock::FactsOf(WindowId window) {
    if (facts_ && facts_->first == window) return facts_->second;
    Facts f;
    const std::optional<QVariantList> r = Call("GetWindow", {QVariant::fromValue(qulonglong{window})});
    if (r && r->size() == 9) {
        const QVariantList& a = *r;
        f = Facts{a[0].toBool(), Text(a[1]),   Text(a[2]),   a[3].toUInt(), Text(a[4]),
                  RectOf(a[5]),  RectOf(a[6]), RectOf(a[7]), a[8].toBool()};
    }
    facts_.emplace(window, std::move(f));
    ForgetLater();
    return facts_->second;
}

WindowId GnomeLock::ForegroundWindow() {
    if (!focus_) {
        const std::optional<QVariantList> r = Call("GetFocus");
        focus_ = r && r->size() == 1 ? r->front().toULongLong() : 0;
        ForgetLater();
    }
    return *focus_;
}

std::string GnomeLock::WindowTitle(WindowId window) {
    return std::string(CutUtf8(FactsOf(window).Title, kMaxTitleBytes));
}

std::optional<Rect> GnomeLock::WindowRect(WindowId window) {
    const Facts& f = FactsOf(window);
    return f.Exists ? std::optional(f.Frame) : std::nullopt;
}

std::optional<Rect> GnomeLock::ClientRect(WindowId window) {
    const Facts& f = FactsOf(window);
    return f.Exists ? std::optional(f.Client) : std::nullopt;
}

std::optional<Rect> GnomeLock::MonitorRect(WindowId window) {
    const Facts& f = FactsOf(window);
    return f.Exists ? std::optional(f.Monitor) : std::nullopt;
}

std::string GnomeLock::ProgramOf(WindowId window) {
    const Facts& f = FactsOf(window);
    if (!f.Program.empty() || f.Pid == 0) return f.Program;
    // Another user's process cannot be read: not matched, never an error.
    char target[4096];
    const std::string link = "/proc/" + std::to_string(f.Pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return "";
    return ProgramBaseName(std::string_view(target, static_cast<std::size_t>(n)));
}

bool GnomeLock::IsMinimized(WindowId window) {
    return FactsOf(window).Minimized;
}

bool GnomeLock::WindowExists(WindowId window) {
    return FactsOf(window).Exists;
}

bool GnomeLock::IsLockable(WindowId window) {
    const Facts& f = FactsOf(window);
    // Our own windows (Qt's, under Xwayland) carry our pid.
    return f.Exists && f.Kind != "desktop" && f.Kind != "dock" && f.Pid != static_cast<quint32>(getpid());
}

std::optional<Rect> GnomeLock::CurrentClip() {
    const std::optional<QVariantList> r = Call("GetClip");
    if (!r || r->size() != 3) return std::nullopt;
    const Rect desktop = DesktopRect();
    return (*r)[0].toBool() ? PartOn(RectOf((*r)[2]), desktop) : desktop;
}

Rect GnomeLock::Clip(const Rect& r) {
    const Rect desktop = DesktopRect();
    // The extension holds a clip only on the window in front, which is the
    // one the lock watches.
    if (watched_ == 0) return desktop;
    const std::optional<QVariantList> reply =
        Call("Clip", {QVariant::fromValue(qulonglong{watched_}), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top});
    return reply && reply->size() == 1 && reply->front().toBool() ? PartOn(r, desktop) : desktop;
}

void GnomeLock::Unclip() {
    (void)Call("Unclip");
}

Rect GnomeLock::DesktopRect() {
    if (!desktop_) {
        const std::optional<QVariantList> r = Call("GetDesktop");
        if (!r || r->size() != 1) return Rect{};
        desktop_ = RectOf(r->front());
        ForgetLater();
    }
    return *desktop_;
}

void GnomeLock::StartWatching(WindowId window) {
    watched_ = window;
    (void)Call("Watch", {QVariant::fromValue(qulonglong{window})});
}

void GnomeLock::StopWatching() {
    watched_ = 0;
    (void)Call("Unwatch");
}

void GnomeLock::Tell(LockEvent event, WindowId window) {
    Forget();
    if (onEvent_) onEvent_(event, window);
}

void GnomeLock::OnFocusChanged(qulonglong window) {
    Tell(LockEvent::ForegroundChanged, window);
}

void GnomeLock::OnWindowChanged(qulonglong window) {
    Tell(LockEvent::WindowMoved, window);
}

void GnomeLock::OnWindowGone(qulonglong window) {
    Tell(LockEvent::WindowGone, window);
}

void GnomeLock::OnClipDropped(qulonglong window) {
    // The extension let the cursor go by itself: the lock looks again.
    Tell(LockEvent::WindowMoved, window);
}

void GnomeLock::OnDesktopChanged() {
    Tell(LockEvent::DisplayChanged, 0);
}

void GnomeLock::OnExtensionGone() {
    // Nothing holds the cursor any more (the extension was turned off): the
    // lock ends as if its window had closed, rather than show a lock that
    // holds nothing.
    extensionOnBus_ = false;
    if (watched_ != 0) Tell(LockEvent::WindowGone, watched_);
}

void GnomeLock::OnExtensionBack() {
    extensionOnBus_ = true;
    Forget();
}

}  // namespace quorvelle::gnome
