#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QTimer;

namespace vantorel::ui {

// One-shot timers behind an interface, so timed behaviour (banner timeouts,
// polling, the splash timeline) can be driven by a fake clock in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Runs `fn` once on the GUI thread after `ms`; returns a handle for cancel.
    virtual quint64 start(int ms, std::function<void()> fn) = 0;
    virtual void cancel(quint64 handle) = 0;
};

// The real clock: QTimer single shots on the GUI thread.
class QtTimerSource : public QObject, public TimerSource {
public:
    quint64 start(int ms, std::function<void()> fn) override;
    void cancel(quint64 handle) override;

private:
    QHash<quint64, QTimer*> timers_;
    quint64 next_ = 1;
};

// A clock that moves only when told; used by tests and by anything that wants
// to replay a timeline.
class ManualTimerSource : public TimerSource {
public:
    quint64 start(int ms, std::function<void()> fn) override;
    void cancel(quint64 handle) override;
    // Moves time forward, running due timers in time order (timers started by
    // a running timer run too when they fall inside the step).
    void advance(int ms);
    qint64 now() const { return now_; }
    int pending() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        qint64 due;
        std::function<void()> fn;
    };
    QHash<quint64, Entry> entries_;
    quint64 next_ = 1;
    qint64 now_ = 0;
};

}  // namespace vantorel::ui
