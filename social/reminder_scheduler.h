#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace vantorel::social {

// Reminders the running application fires itself at their minute (the
// desktop's notification service has no timed delivery). Each reminder has an
// identifier by which it is replaced or withdrawn.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    struct Reminder {
        QString identifier;
        QDateTime fireAt;  // whole minute
        QString title;
        QString body;
        QVariantMap userInfo;
    };
    using Clock = std::function<QDateTime()>;

    explicit ReminderScheduler(QObject* parent = nullptr);

    static ReminderScheduler& shared();

    // Adds or replaces the reminder with this identifier.
    void schedule(const Reminder& reminder);
    void withdraw(const QString& identifier);
    bool isPending(const QString& identifier) const { return pending_.contains(identifier); }
    QStringList pendingIdentifiers() const { return pending_.keys(); }

    // Fires every reminder whose minute has come; the timer calls it, tests
    // call it after moving their clock.
    void fireDue();
    void setClock(Clock clock);

signals:
    void fired(const ReminderScheduler::Reminder& reminder);

private:
    void rearm();

    QMap<QString, Reminder> pending_;
    QTimer timer_;
    Clock now_;
};

}  // namespace vantorel::social

Q_DECLARE_METATYPE(vantorel::social::ReminderScheduler::Reminder)
