#pragma once

#include "core/cancellation.h"
#include "core/progress.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantorel::pipeline {

// How long one named stage of a run took: wall seconds, and the processor
// seconds the whole process (its finished child processes included) spent
// meanwhile; none for spans recorded from outside.
struct StageTiming {
    QString name;
    double seconds = 0.0;
    std::optional<double> cpuSeconds;
};

// User and system processor seconds of this process and its waited-for child
// processes so far.
double processCpuSeconds();

// Runs the stages of one road in order: each stage is checked against the
// run's token before it starts and after it ends, timed under its name and
// logged; stages report their progress through the runner, which keeps the
// furthest fraction of every phase. Stages may report from any thread.
class StageRunner {
public:
    StageRunner(core::CancellationToken token, core::ProgressCallback sink);

    const core::CancellationToken& token() const { return token_; }

    // Runs `stage()` as the stage `name` and returns what it returns. Throws
    // core::CancelledError when the run is cancelled before or after it, and
    // whatever the stage throws.
    template <class Stage>
    auto run(const QString& name, Stage&& stage) -> decltype(stage()) {
        token_.throwIfCancelled();
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuSeconds();
        if constexpr (std::is_void_v<decltype(stage())>) {
            std::forward<Stage>(stage)();
            finish(name, clock, cpuStart);
        } else {
            auto result = std::forward<Stage>(stage)();
            finish(name, clock, cpuStart);
            return result;
        }
    }

    // Records a span that is not one stage (work that ran beside others).
    void record(const QString& name, double seconds);

    // Moves on to `phase` at `fraction` (by default as far as it already got).
    void startPhase(const QString& phase, const QString& message);
    void startPhase(const QString& phase, const QString& message, double fraction);
    // Reports within a phase; an empty message keeps the last line.
    void report(const QString& phase, const QString& message, double fraction);
    // A progress callback for `phase` that maps the callee's 0...1 onto
    // [start, end] of the phase; `message` turns the callee's fraction into
    // the line (null: the callee's own message).
    core::ProgressCallback reporter(const QString& phase, double start = 0.0, double end = 1.0,
                                    std::function<QString(double)> message = {});

    // The stages run so far with their times, in the order they ended.
    std::vector<StageTiming> timings() const;

private:
    void finish(const QString& name, const QElapsedTimer& clock, double cpuStart);
    void send(core::Progress progress);

    core::CancellationToken token_;
    core::ProgressCallback sink_;
    mutable std::mutex mutex_;
    std::vector<StageTiming> timings_;
    QMap<QString, double> furthest_;
};

}  // namespace vantorel::pipeline
