// One shortcut as the portal's BindShortcuts takes it and its Response
// gives it back, (sa{sv}): an id and its properties. Registered with QtDBus
// by RegisterShortcutTypes before the first call that carries one.
#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorvelle::portal {

struct Shortcut {
    QString Id;
    QVariantMap Properties;
};

inline QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
    arg.beginStructure();
    arg << s.Id << s.Properties;
    arg.endStructure();
    return arg;
}

inline const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
    arg.beginStructure();
    arg >> s.Id >> s.Properties;
    arg.endStructure();
    return arg;
}

}  // namespace quorvelle::portal

Q_DECLARE_METATYPE(quorvelle::portal::Shortcut)

namespace quorvelle::portal {

inline void RegisterShortcutTypes() {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

}  // namespace quorvelle::portal
