#include "language/language_model_watch.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace vantorel::language {

namespace {

// Qt single shots owned by the watch, for a watch given no clock.
LanguageModelWatch::Clock qtClock(QObject* owner) {
    struct Timers {
        QHash<quint64, QPointer<QTimer>> running;
        quint64 next = 1;
    };
    auto timers = std::make_shared<Timers>();
    LanguageModelWatch::Clock clock;
    clock.start = [owner, timers](int ms, std::function<void()> fn) {
        const quint64 handle = timers->next++;
        auto* timer = new QTimer(owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, owner, [timers, handle, timer, fn] {
            timers->running.remove(handle);
            timer->deleteLater();
            fn();
        });
        timers->running.insert(handle, timer);
        timer->start(ms);
        return handle;
    };
    clock.cancel = [timers](quint64 handle) {
        if (QPointer<QTimer> timer = timers->running.take(handle)) timer->deleteLater();
    };
    return clock;
}

}  // namespace

LanguageModelWatch& LanguageModelWatch::shared() {
    static LanguageModelWatch* instance = [] {
        auto* watch = new LanguageModelWatch();  // lives for the application
        if (QCoreApplication::instance())
            watch->moveToThread(QCoreApplication::instance()->thread());
        return watch;
    }();
    return *instance;
}

LanguageModelWatch::LanguageModelWatch(Clock clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {
    if (!clock_.start || !clock_.cancel) clock_ = qtClock(this);
}

// The clock may belong to whoever owns the watch and be gone first: the
// watch's timers find it gone through their guarded callbacks.
LanguageModelWatch::~LanguageModelWatch() = default;

void LanguageModelWatch::ask(std::function<void(LanguageModelAvailability)> onAnswer) {
    if (!probe_) return;
    QPointer<LanguageModelWatch> self(this);
    probe_([self, onAnswer = std::move(onAnswer)](LanguageModelAvailability availability) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self,
            [self, onAnswer, availability] {
                if (self) onAnswer(availability);
            },
            Qt::AutoConnection);
    });
}

void LanguageModelWatch::announce(LanguageModelAvailability availability, Question question) {
    last_ = availability;
    emit availabilityAnswered(availability, question);
}

void LanguageModelWatch::check() {
    ask([this](LanguageModelAvailability availability) {
        announce(availability, Question::check);
    });
}

void LanguageModelWatch::requestCheck() {
    QMetaObject::invokeMethod(this, &LanguageModelWatch::check, Qt::AutoConnection);
}

void LanguageModelWatch::startReadinessPolling() {
    if (pollGeneration_ != 0) return;
    pollGeneration_ = nextPollGeneration_++;
    schedulePoll(pollGeneration_);
}

void LanguageModelWatch::schedulePoll(quint64 generation) {
    QPointer<LanguageModelWatch> self(this);
    pollTimer_ = clock_.start(kPollIntervalMs, [self, generation] {
        if (!self || self->pollGeneration_ != generation) return;
        self->pollTimer_.reset();
        self->ask([self, generation](LanguageModelAvailability availability) {
            if (self) self->onPollAnswer(generation, availability);
        });
    });
}

void LanguageModelWatch::onPollAnswer(quint64 generation, LanguageModelAvailability availability) {
    if (pollGeneration_ != generation) return;  // stopped meanwhile
    if (availability == LanguageModelAvailability::notReady)
        schedulePoll(generation);
    else
        stopReadinessPolling();
    announce(availability, Question::readinessPoll);
}

void LanguageModelWatch::stopReadinessPolling() {
    if (pollTimer_) clock_.cancel(*pollTimer_);
    pollTimer_.reset();
    pollGeneration_ = 0;
}

}  // namespace vantorel::language
