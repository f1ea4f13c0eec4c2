#pragma once

#include <QString>

#include <functional>
#include <mutex>

namespace vantorel::core {

// One progress report of long work: the phase it is in, a line for the user
// (empty: keep the last one), and the fraction done in 0...1. A report that
// starts its phase moves a screen showing phases in order on to it.
struct Progress {
    QString phase;
    QString message;
    double fraction = 0.0;
    bool startsPhase = false;
};

using ProgressCallback = std::function<void(const Progress&)>;

// Reports a bare fraction (no phase, the message kept) when `callback` is set.
void reportFraction(const ProgressCallback& callback, double fraction);

// Maps the 0...1 progress of sub-steps into one overall fraction. Each step
// gets a weight; a step's callback reports within its share of the whole.
// The overall fraction never moves backwards. Thread-safe.
class ProgressReporter {
public:
    explicit ProgressReporter(ProgressCallback sink);

    // Callback for a step covering [start, end] of the overall fraction.
    ProgressCallback range(double start, double end);
    // Reports directly, with a fraction of the whole.
    void report(const QString& phase, const QString& message, double fraction);
    double fraction() const;

private:
    struct Shared {
        ProgressCallback sink;
        std::mutex mutex;
        double last = 0.0;
    };
    std::shared_ptr<Shared> shared_;
};

// Clamps to 0...1 and maps NaN to 0.
double clampFraction(double value);

}  // namespace vantorel::core
