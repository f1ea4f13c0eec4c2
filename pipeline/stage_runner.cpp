/*
 * Times and logs stages and passes their progress on to the sink. The run template in the header
 * calls finish() after each stage that returns, while startPhase(), report() and the reporter()
 * callbacks all go through send(). One mutex guards the timings and the furthest fractions, since
 * stages may report from several threads.
 */
#include "pipeline/stage_runner.h"

#include "pipeline/pipeline_logging.h"

#include <algorithm>

#include <sys/resource.h>

namespace vantorel::pipeline {

StageRunner::StageRunner(core::CancellationToken token, core::ProgressCallback sink)
    : token_(std::move(token)), sink_(std::move(sink)) {}

double processCpuSeconds() {
    auto seconds = [](const rusage& u) {
        return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6 +
               double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
    };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    // A child's time arrives in one lump when it is waited for, so it counts toward the stage
    // running at that moment.
    return seconds(self) + seconds(children);
}

void StageRunner::finish(const QString& name, const QElapsedTimer& clock, double cpuStart) {
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double cpu = std::max(processCpuSeconds() - cpuStart, 0.0);
    qCInfo(lcPipeline).noquote() << QStringLiteral("[TIMER] %1 — %2s (cpu %3s)")
                                        .arg(name, QString::number(seconds, 'f', 2),
                                             QString::number(cpu, 'f', 2));
    {
        // Stored before the cancellation check below, so a stage that ended in a cancelled run
        // still has its timing; one that threw never gets here.
        std::lock_guard lock(mutex_);
        timings_.push_back({name, seconds, cpu});
    }
    token_.throwIfCancelled();
}

void StageRunner::record(const QString& name, double seconds) {
    std::lock_guard lock(mutex_);
    timings_.push_back({name, seconds, std::nullopt});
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
        // Only the record is kept from falling: 0.3 after 0.6 is still sent as 0.3, but the phase
        // resumes at 0.6.
        furthest = std::max(furthest, progress.fraction);
    }
    // Called with the mutex released, so the sink may call back into the runner without deadlock;
    // it may also be entered by several threads at once.
    if (sink_) sink_(progress);
}

void StageRunner::startPhase(const QString& phase, const QString& message) {
    double fraction = 0.0;
    {
        // The lock must end before send() takes the same non-recursive mutex.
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
    // Captures the runner by pointer, so the callback must not outlive it. With a share of 0.25 to
    // 1.0, a callee's 0.5 becomes 0.25 + 0.75 * 0.5 = 0.625.
    return [this, phase, start, end, message = std::move(message)](const core::Progress& p) {
        const double f = core::clampFraction(p.fraction);
        report(phase, message ? message(f) : p.message, start + (end - start) * f);
    };
}

}  // namespace vantorel::pipeline
