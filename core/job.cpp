#include "core/job.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace vantorel::core {

Job::Job(QString label, QObject* parent) : QObject(parent), label_(std::move(label)) {}

Job::Job(QString label, CancellationToken token, QObject* parent)
    : QObject(parent), label_(std::move(label)), token_(std::move(token)) {}

Job::~Job() = default;

bool Job::onOwnThread() const {
    return QThread::currentThread() == thread();
}

void Job::report(const Progress& progress) {
    if (onOwnThread()) return applyProgress(progress);
    QPointer<Job> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, progress] {
            if (self) self->applyProgress(progress);
        },
        Qt::QueuedConnection);
}

void Job::appendLog(const QString& line) {
    if (onOwnThread()) return applyLog(line);
    QPointer<Job> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, line] {
            if (self) self->applyLog(line);
        },
        Qt::QueuedConnection);
}

void Job::applyProgress(const Progress& progress) {
    // A report that arrives after the end is late news of finished work.
    if (!isActive()) return;
    if (!progress.phase.isEmpty()) progress_.phase = progress.phase;
    if (!progress.message.isEmpty()) progress_.message = progress.message;
    progress_.fraction = clampFraction(progress.fraction);
    progress_.startsPhase = progress.startsPhase;
    emit progressChanged();
}

void Job::applyLog(const QString& line) {
    log_ << line;
    emit logAppended(line);
}

void Job::start() {
    if (state_ != State::waiting) return;
    state_ = State::running;
    emit stateChanged();
}

void Job::cancel() {
    if (!isActive()) return;
    if (cancelHandler_)
        cancelHandler_();
    else
        token_.cancel();
}

void Job::finish(State state, const QString& errorMessage) {
    if (!isActive() || state == State::waiting || state == State::running) return;
    state_ = state;
    errorMessage_ = state == State::failed ? errorMessage : QString();
    if (state == State::completed) progress_.fraction = 1.0;
    emit stateChanged();
}

}  // namespace vantorel::core
