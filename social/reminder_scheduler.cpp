#include "social/reminder_scheduler.h"

#include <limits>

namespace vantorel::social {

ReminderScheduler::ReminderScheduler(QObject* parent) : QObject(parent) {
    now_ = [] { return QDateTime::currentDateTimeUtc(); };
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReminderScheduler::fireDue);
}

ReminderScheduler& ReminderScheduler::shared() {
    static auto* scheduler = new ReminderScheduler;
    return *scheduler;
}

void ReminderScheduler::setClock(Clock clock) {
    now_ = std::move(clock);
    rearm();
}

void ReminderScheduler::schedule(const Reminder& reminder) {
    pending_.insert(reminder.identifier, reminder);
    rearm();
}

void ReminderScheduler::withdraw(const QString& identifier) {
    pending_.remove(identifier);
    rearm();
}

void ReminderScheduler::fireDue() {
    const QDateTime now = now_();
    QList<Reminder> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->fireAt <= now) {
            due.append(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(),
              [](const Reminder& a, const Reminder& b) { return a.fireAt < b.fireAt; });
    for (const Reminder& reminder : due) emit fired(reminder);
    rearm();
}

void ReminderScheduler::rearm() {
    timer_.stop();
    if (pending_.isEmpty()) return;
    QDateTime next;
    for (const Reminder& reminder : pending_)
        if (!next.isValid() || reminder.fireAt < next) next = reminder.fireAt;
    // Sleeps are capped so a suspended computer catches up within a minute
    // of waking.
    const qint64 wait = std::clamp<qint64>(now_().msecsTo(next), 0, 60000);
    timer_.start(int(wait));
}

}  // namespace vantorel::social
