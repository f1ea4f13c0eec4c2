/*
 * Shows desktop notifications through the freedesktop service on the session bus and reports
 * clicks on their actions as a signal. notify() files the caller's userInfo under the id the
 * service returns; a click looks it up by that id, and closing the notification removes it. The
 * map is used without a lock, so notify() belongs on the thread this object lives on.
 */
#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotifier, "vantorel.platform.notifier")

namespace vantorel::platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

Notifier& Notifier::shared() {
    // Created on first use and never deleted, so no destructor runs during exit, when the
    // application object may already be gone.
    static Notifier* instance = new Notifier();
    return *instance;
}

Notifier::Notifier(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object stays usable without a bus: isAvailable() is then false and notify() returns 0.
    if (!bus.isConnected()) return;
    // SLOT() signatures are matched as text at run time. Renaming a slot or changing its parameter
    // types still compiles, but the signal no longer arrives.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(quint32, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(quint32, quint32)));
}

bool Notifier::isAvailable() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value()) return true;
    // A service that starts on demand is listed as activatable instead.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

QString Notifier::serverInformation() const {
    if (!isAvailable()) return {};
    QDBusInterface iface(kService, kPath, kInterface, QDBusConnection::sessionBus());
    QDBusMessage reply = iface.call(QStringLiteral("GetServerInformation"));
    // An error reply gives the same empty string as a service that is not available.
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    QStringList parts;
    for (const QVariant& v : reply.arguments()) parts << v.toString();
    return parts.join(QLatin1Char(' '));
}

QString Notifier::bodyForServer(const QString& body, const QStringList& capabilities) {
    // A service without markup support shows the text as it is, so escaping would put "&amp;" on
    // the screen.
    if (!capabilities.contains(QStringLiteral("body-markup"))) return body;
    QString escaped;
    escaped.reserve(body.size());
    // A single pass over the input, so the "&" of an inserted escape is not escaped again: "a<b"
    // becomes "a&lt;b".
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QStringList Notifier::capabilities() const {
    if (!isAvailable()) return {};
    QDBusInterface iface(kService, kPath, kInterface, QDBusConnection::sessionBus());
    const QDBusReply<QStringList> reply = iface.call(QStringLiteral("GetCapabilities"));
    return reply.isValid() ? reply.value() : QStringList{};
}

quint32 Notifier::notify(const QString& title, const QString& body,
                         const QList<NotificationAction>& actions, const QVariantMap& userInfo) {
    if (!isAvailable()) return 0;
    QStringList actionList;
    // The protocol wants one flat list of key and title in turn, so two actions make four entries.
    for (const NotificationAction& a : actions) actionList << a.key << a.title;
    QDBusInterface iface(kService, kPath, kInterface, QDBusConnection::sessionBus());
    // The 0 asks for a new notification rather than replacing one, and has to be unsigned to match
    // the D-Bus signature; -1 leaves the expiry time to the service.
    QDBusReply<quint32> reply =
        iface.call(QStringLiteral("Notify"), QStringLiteral("Vantorel"), quint32(0),
                   QStringLiteral("vantorel"), title, bodyForServer(body, capabilities()),
                   actionList, QVariantMap{}, -1);
    if (!reply.isValid()) {
        qCWarning(lcNotifier) << "[Vantorel] Notification not shown:" << reply.error().message();
        return 0;
    }
    // The id is known only from the reply, so nothing is stored for a failed call.
    userInfoById_.insert(reply.value(), userInfo);
    return reply.value();
}

void Notifier::onActionInvoked(quint32 id, const QString& actionKey) {
    const auto it = userInfoById_.constFind(id);
    if (it == userInfoById_.constEnd()) return;  // another application's notification
    // The entry stays in place until the notification closes.
    emit actionInvoked(actionKey, it.value());
}

// Closings of other applications' notifications arrive here too; removing an unknown id does
// nothing.
void Notifier::onNotificationClosed(quint32 id, quint32 /*reason*/) {
    // ActionInvoked comes before NotificationClosed, so the entry is no longer needed.
    userInfoById_.remove(id);
}

}  // namespace vantorel::platform
