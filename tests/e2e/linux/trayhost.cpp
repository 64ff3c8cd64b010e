// The end-to-end tests' own tray host on a session bus of their own: a
// StatusNotifierWatcher that says a host is there (so Qt shows its icon as a
// StatusNotifierItem, whose tip and picture anyone on the bus can read) and a
// notification server (so a balloon arrives as a call). It prints one line
// per event and flushes:
//   ready                      both names are ours
//   item SERVICE               an icon registered
//   notice SUMMARY|BODY        a notification asked for
// and it takes commands on stdin, as a panel's host would send them:
//   menu     the last item's menu over dbusmenu (AboutToShow, then GetLayout):
//            "menu PATH", one "entry ID|DEPTH|TYPE|TOGGLE-TYPE|TOGGLE-STATE|LABEL"
//            per item, depth-first, then "menu-end"; "menu none" without one
//   click ID the host's Event "clicked" on that item: "clicked ID"
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>

#include "commandlines.h"

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

public:
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return items_; }
    QString LastItem() const { return items_.isEmpty() ? QString() : items_.last(); }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // An item may name itself by its path only; then its sender is the service.
        const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        items_ << name;
        Say(QStringLiteral("item ") + name);
        emit StatusNotifierItemRegistered(name);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int) {
        Say(QStringLiteral("notice ") + summary + QLatin1Char('|') + body);
        return ++last_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& protocol) {
        vendor = QStringLiteral("Quorvelle tests");
        version = QStringLiteral("1");
        protocol = QStringLiteral("1.2");
        return QStringLiteral("qv_trayhost");
    }
    void CloseNotification(uint) {}

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action);

private:
    uint last_ = 0;
};

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

QString Field(const QVariantMap& properties, const char* name) {
    const QVariant value = properties.value(QLatin1String(name));
    return value.isValid() ? value.toString() : QString();
}

// One layout node, (id, properties, children), and its children below it.
void SayLayout(const QDBusArgument& node, int depth) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (depth > 0) {
        Say(QStringLiteral("entry %1|%2|%3|%4|%5|%6")
                .arg(id)
                .arg(depth)
                .arg(Field(properties, "type"), Field(properties, "toggle-type"), Field(properties, "toggle-state"),
                     Field(properties, "label")));
    }
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        SayLayout(child.variant().value<QDBusArgument>(), depth + 1);
    }
    node.endArray();
    node.endStructure();
}

QString MenuPath(QDBusConnection& bus, const QString& item) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

void Command(QDBusConnection& bus, const Watcher& watcher, const std::string& line) {
    const QString item = watcher.LastItem();
    const QString path = item.isEmpty() ? QString() : MenuPath(bus, item);
    const bool exported = !path.isEmpty() && path != QLatin1String("/NO_DBUSMENU");
    if (line == "menu") {
        if (!exported) {
            Say(QStringLiteral("menu none"));
            return;
        }
        Say(QStringLiteral("menu ") + path);
        QDBusMessage show =
            QDBusMessage::createMethodCall(item, path, QLatin1String(kMenuInterface), QStringLiteral("AboutToShow"));
        show << 0;
        bus.call(show);
        QDBusMessage layout =
            QDBusMessage::createMethodCall(item, path, QLatin1String(kMenuInterface), QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList();
        const QDBusMessage reply = bus.call(layout);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
            SayLayout(reply.arguments().at(1).value<QDBusArgument>(), 0);
        }
        Say(QStringLiteral("menu-end"));
    } else if (line.rfind("click ", 0) == 0 && exported) {
        const int id = std::stoi(line.substr(6));
        QDBusMessage event =
            QDBusMessage::createMethodCall(item, path, QLatin1String(kMenuInterface), QStringLiteral("Event"));
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        bus.call(event);
        Say(QStringLiteral("clicked %1").arg(id));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Notifications notifications;
    const auto all =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, all) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications, all) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        Say(QStringLiteral("refused"));
        return 1;
    }
    QSocketNotifier commands(0, QSocketNotifier::Read);
    RunCommandLines(commands, [&](const std::string& line) { Command(bus, watcher, line); });
    Say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

#include "trayhost.moc"
