/*
 * Runs callbacks once after a delay, either on real QTimers or on a clock moved by hand. Both
 * sources hand out rising handles from 1 and forget a timer before running its callback, so a
 * callback may start or cancel timers.
 */
#include "ui/timer_source.h"

#include <QTimer>

#include <limits>

namespace vantorel::ui {

quint64 QtTimerSource::start(int ms, std::function<void()> fn) {
    const quint64 handle = next_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, this, [this, handle, timer, fn = std::move(fn)] {
        timers_.remove(handle);
        // Deletion is deferred because the timer is still emitting the signal that runs this code.
        timer->deleteLater();
        fn();
    });
    timers_.insert(handle, timer);
    timer->start();
    return handle;
}

void QtTimerSource::cancel(quint64 handle) {
    // A handle that has fired or is unknown yields null, so cancelling it does nothing.
    if (QTimer* timer = timers_.take(handle)) {
        timer->stop();
        timer->deleteLater();
    }
}

quint64 ManualTimerSource::start(int ms, std::function<void()> fn) {
    const quint64 handle = next_++;
    entries_.insert(handle, Entry{now_ + ms, std::move(fn)});
    return handle;
}

void ManualTimerSource::cancel(quint64 handle) {
    entries_.remove(handle);
}

void ManualTimerSource::advance(int ms) {
    const qint64 target = now_ + ms;
    for (;;) {
        // 0 means nothing is due, which works because handles start at 1.
        quint64 best = 0;
        qint64 bestDue = std::numeric_limits<qint64>::max();
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            // Earliest due time first, then the lower handle, so ties run in the order they were
            // started.
            if (it.value().due <= target &&
                (it.value().due < bestDue || (it.value().due == bestDue && it.key() < best))) {
                best = it.key();
                bestDue = it.value().due;
            }
        }
        if (best == 0) break;
        Entry entry = entries_.take(best);
        // The callback sees its own due time: from 0 with a timer at 50, advance(80) runs it at 50
        // and ends at 80.
        now_ = entry.due;
        entry.fn();
    }
    now_ = target;
}

}  // namespace vantorel::ui
