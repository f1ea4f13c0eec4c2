#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantorel::platform {

// One action button of a notification: its key (reported back when pressed)
// and its title.
struct NotificationAction {
    QString key;
    QString title;
};

// Desktop notifications through the freedesktop Notifications service on the
// session bus. There is no permission to ask for: the service being present is
// what "authorised" means here. Actions work while the application runs; the
// user info of each shown notification is kept in memory and handed back with
// the pressed action.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier& shared();

    explicit Notifier(QObject* parent = nullptr);

    // Whether a notification service answers on the session bus.
    bool isAvailable() const;
    // "name vendor version spec" of the service, empty when none answers.
    QString serverInformation() const;

    // Shows a notification; returns its id, or 0 when no service took it.
    quint32 notify(const QString& title, const QString& body,
                   const QList<NotificationAction>& actions = {}, const QVariantMap& userInfo = {});

    // The body as the server will read it: with "body-markup" among its
    // capabilities the server parses a small markup, so & < > are escaped
    // (a title like "Q&A <live>" then shows as written).
    static QString bodyForServer(const QString& body, const QStringList& capabilities);
    // The server's capabilities ("body", "body-markup", "actions", ...); empty
    // when none answers.
    QStringList capabilities() const;

signals:
    // The user pressed an action ("default" for a click on the body).
    void actionInvoked(const QString& actionKey, const QVariantMap& userInfo);

private slots:
    void onActionInvoked(quint32 id, const QString& actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    QHash<quint32, QVariantMap> userInfoById_;
};

}  // namespace vantorel::platform
