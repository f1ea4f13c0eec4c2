#include "pipeline/stage_runner.h"

#include "pipeline/pipeline_logging.h"

#include <algorithm>

namespace vantorel::pipeline {

StageRunner::StageRunner(core::CancellationToken token, core::ProgressCallback sink)
    : token_(std::move(token)), sink_(std::move(sink)) {}

void StageRunner::finish(const QString& name, const QElapsedTimer& clock) {
    const double seconds = double(clock.elapsed()) / 1000.0;
    qCInfo(lcPipeline).noquote()
        << QStringLiteral("[TIMER] %1 — %2s").arg(name, QString::number(seconds, 'f', 2));
    record(name, seconds);
    token_.throwIfCancelled();
}

void StageRunner::record(const QString& name, double seconds) {
    std::lock_guard lock(mutex_);
    timings_.push_back({name, seconds});
}

std::vector<StageTiming> StageRunner::timings() const {
    std::lock_guard lock(mutex_);
    return timings_;
}

void StageRunner::send(core::Progress progress) {
    progress.fraction = core::clampFraction(progress.fraction);
    {
        std::lock_guard lock(mutex_);
        double& furthest = furthest_[progress.phase];
        furthest = std::max(furthest, progress.fraction);
    }
    if (sink_) sink_(progress);
}

void StageRunner::startPhase(const QString& phase, const QString& message) {
    double fraction = 0.0;
    {
        std::lock_guard lock(mutex_);
        fraction = furthest_.value(phase, 0.0);
    }
    startPhase(phase, message, fraction);
}

void StageRunner::startPhase(const QString& phase, const QString& message, double fraction) {
    send({phase, message, fraction, true});
}

void StageRunner::report(const QString& phase, const QString& message, double fraction) {
    send({phase, message, fraction, false});
}

core::ProgressCallback StageRunner::reporter(const QString& phase, double start, double end,
                                             std::function<QString(double)> message) {
    return [this, phase, start, end, message = std::move(message)](const core::Progress& p) {
        const double f = core::clampFraction(p.fraction);
        report(phase, message ? message(f) : p.message, start + (end - start) * f);
    };
}

}  // namespace vantorel::pipeline
