// The end-to-end tests' own desktop portal on a session bus of theirs: the
// global shortcuts interface (org.freedesktop.portal.GlobalShortcuts on
// org.freedesktop.portal.Desktop), whose requests answer with the Request
// object's Response signal, as xdg-desktop-portal's do. It prints one line
// per event and flushes:
//   ready                          the name is ours
//   registered APP_ID              the host registry's Register
//   session PATH                   a session created
//   bind SESSION ID:TRIGGER ...    BindShortcuts asked for these, in order
//   closed PATH                    a session closed
// and takes commands on stdin, each answered with a line:
//   activate ID [SESSION] / deactivate ID [SESSION]
//                                  Activated / Deactivated of the shortcut of
//                                  the last session (or the one named):
//                                  "sent activate ID"
//   answer                         the bind answers held back: "sent answer N"
// Options: --refuse ID leaves the shortcut out of the bind's answer (as a
// user who does not bind it), --refuse-first ID in the first bind only;
// --cancel answers every bind as turned down;
// --hold keeps the bind answers back until "answer", as a dialog left up.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>

#include "commandlines.h"
#include "linux/portal/PortalShortcut.h"

namespace {

using quorvelle::portal::Shortcut;

// Two sources drive this program, both on the one event loop of the main thread: D-Bus calls come
// in through the virtual object's message handler, and stdin commands through the notifier set up
// in main. They share the portal's state without a lock: creating a session records who is to get
// the shortcut signals, and a bind may leave answers waiting for a later command. A request is
// answered twice, first with the method's reply naming a request path, then with a Response signal
// on that path. Each output line is flushed at once, since a reader on a pipe would otherwise wait
// for the buffer to fill.
void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

const QString kRoot = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Turns a unique bus name into one element of an object path, where neither colon nor dot is
// allowed: ":1.42" becomes "1_42".
QString SenderPart(const QString& unique) {
    return unique.mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}

class Portal final : public QDBusVirtualObject {
public:
    struct Options {
        QStringList Refused;
        QStringList RefusedFirst;
        bool Cancel = false;
        bool Hold = false;
    };
    Portal(QDBusConnection bus, Options options) : bus_(std::move(bus)), options_(std::move(options)) {}

    QString introspect(const QString&) const override { return {}; }

    // Returns true on every branch, which tells Qt that the call is dealt with, so each branch
    // sends its own reply or error.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QString member = m.member();
        // Neither the interface nor the property asked for is looked at: any Get on the root path
        // yields 1. The value is wrapped in a QDBusVariant because Properties.Get returns a
        // variant, not a bare number.
        if (m.path() == kRoot && member == QLatin1String("Get")) {
            bus_.send(m.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        if (m.path() == kRoot && member == QLatin1String("Register")) {
            bus_.send(m.createReply());
            Say(QStringLiteral("registered ") + m.arguments().value(0).toString());
            return true;
        }
        if (m.path() == kRoot && m.interface() == kShortcuts && member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(0));
            const QString request = Path(QStringLiteral("request"), m.service(), options);
            // For sender ":1.42" and token "abc" this ends in "/session/1_42/abc".
            const QString session = kRoot + QStringLiteral("/session/") + SenderPart(m.service()) + QLatin1Char('/') +
                                    options.value(QStringLiteral("session_handle_token")).toString();
            // The reply goes out before the Response signal, so the caller has the request path by
            // the time the result arrives on it.
            bus_.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            // Only the newest session is remembered; another CreateSession, from whichever client,
            // replaces both values.
            owner_ = m.service();
            session_ = session;
            Say(QStringLiteral("session ") + session);
            Respond(Answer{m.service(), request, 0, {{QStringLiteral("session_handle"), session}}});
            return true;
        }
        if (m.path() == kRoot && m.interface() == kShortcuts && member == QLatin1String("BindShortcuts")) {
            const QString session = qdbus_cast<QDBusObjectPath>(m.arguments().value(0)).path();
            const auto asked = qdbus_cast<QList<Shortcut>>(m.arguments().value(1));
            // The options are the fourth argument; the third is not read.
            const QString request =
                Path(QStringLiteral("request"), m.service(), qdbus_cast<QVariantMap>(m.arguments().value(3)));
            bus_.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            QString said = QStringLiteral("bind ") + session;
            QList<Shortcut> bound;
            for (const Shortcut& s : asked) {
                // Added before the refusal check, so the printed line also lists shortcuts that
                // the answer leaves out.
                said += QLatin1Char(' ') + s.Id + QLatin1Char(':') +
                        s.Properties.value(QStringLiteral("preferred_trigger")).toString();
                // The counter goes up only after the loop, so every shortcut of the first bind is
                // still tested against RefusedFirst. It counts binds over all sessions, cancelled
                // and held ones too.
                if (options_.Refused.contains(s.Id) || (binds_ == 0 && options_.RefusedFirst.contains(s.Id))) continue;
                bound.push_back(
                    Shortcut{s.Id,
                             {{QStringLiteral("description"), s.Properties.value(QStringLiteral("description"))},
                              {QStringLiteral("trigger_description"),
                               s.Properties.value(QStringLiteral("preferred_trigger"))}}});
            }
            Say(said);
            ++binds_;
            // Code 1 stands for a bind turned down and carries no results; code 0 carries the
            // list, which is empty if all were refused.
            Answer answer{m.service(), request, options_.Cancel ? 1u : 0u, {}};
            if (!options_.Cancel) answer.Results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
            if (options_.Hold) {
                held_.push_back(answer);
            } else {
                Respond(answer);
            }
            return true;
        }
        // Matched by interface and not by path, so any session path below the root can be closed.
        // The remembered session stays as it is.
        if (m.interface() == QLatin1String("org.freedesktop.portal.Session") && member == QLatin1String("Close")) {
            bus_.send(m.createReply());
            Say(QStringLiteral("closed ") + m.path());
            return true;
        }
        bus_.send(m.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

    // The signal goes to the creator of the last session, even when the command names another one.
    // The id is not checked against what was bound.
    void Emit(const QString& what, const QString& id, const QString& session) {
        const QString name =
            what == QLatin1String("activate") ? QStringLiteral("Activated") : QStringLiteral("Deactivated");
        QDBusMessage signal = QDBusMessage::createTargetedSignal(owner_, kRoot, kShortcuts, name);
        signal.setArguments({QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? session_ : session)), id,
                             QVariant::fromValue(qulonglong{0}), QVariantMap{}});
        bus_.send(signal);
        Say(QStringLiteral("sent ") + what + QLatin1Char(' ') + id);
    }

    // Sends the held answers in the order of their binds. The count is taken before the list is
    // emptied; with nothing held it reports 0.
    void AnswerHeld() {
        for (const Answer& answer : held_) Respond(answer);
        Say(QStringLiteral("sent answer %1").arg(held_.size()));
        held_.clear();
    }

private:
    // Keeps what a Response needs after its call has returned: the caller's unique name, the
    // request path, the code and the results.
    struct Answer {
        QString To;
        QString Request;
        uint Code;
        QVariantMap Results;
    };

    // Built from the caller's name and its own token, so a client can work out the path and listen
    // there before it calls. Sender ":1.42" with token "t1" gives
    // "/org/freedesktop/portal/desktop/request/1_42/t1".
    static QString Path(const QString& kind, const QString& sender, const QVariantMap& options) {
        return kRoot + QLatin1Char('/') + kind + QLatin1Char('/') + SenderPart(sender) + QLatin1Char('/') +
               options.value(QStringLiteral("handle_token")).toString();
    }

    void Respond(const Answer& answer) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            answer.To, answer.Request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal.setArguments({answer.Code, answer.Results});
        bus_.send(signal);
    }

    QDBusConnection bus_;
    Options options_;
    QList<Answer> held_;
    int binds_ = 0;
    QString owner_;
    QString session_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Has to run before a bind is decoded or answered, as Qt can only marshal custom types it has
    // been told of.
    quorvelle::portal::RegisterShortcutTypes();
    Portal::Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The value is consumed along with the option, and repeating the option adds further ids.
        if (arg == QLatin1String("--refuse") && i + 1 < argc) options.Refused << QString::fromLocal8Bit(argv[++i]);
        if (arg == QLatin1String("--refuse-first") && i + 1 < argc) {
            options.RefusedFirst << QString::fromLocal8Bit(argv[++i]);
        }
        if (arg == QLatin1String("--cancel")) options.Cancel = true;
        if (arg == QLatin1String("--hold")) options.Hold = true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(bus, options);
    // SubPath also routes calls on paths below the root here, which Close on a session needs. The
    // object is registered before the name is claimed, so whoever sees the name finds it
    // answering.
    if (!bus.registerVirtualObject(kRoot, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        Say(QStringLiteral("refused"));
        return 1;
    }
    QSocketNotifier commands(0, QSocketNotifier::Read);
    RunCommandLines(commands, [&portal](const std::string& line) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        // Without a third word, value(2) is an empty string, which Emit takes as the last session.
        if (words.size() >= 2) portal.Emit(words[0], words[1], words.value(2));
        if (words == QStringList{QStringLiteral("answer")}) portal.AnswerHeld();
    });
    Say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
