#include "core/progress.h"

#include <algorithm>
#include <cmath>

namespace vantorel::core {

double clampFraction(double value) {
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

void reportFraction(const ProgressCallback& callback, double fraction) {
    if (callback) callback(Progress{{}, {}, fraction});
}

ProgressReporter::ProgressReporter(ProgressCallback sink) : shared_(std::make_shared<Shared>()) {
    shared_->sink = std::move(sink);
}

ProgressCallback ProgressReporter::range(double start, double end) {
    auto shared = shared_;
    return [shared, start, end](const Progress& p) {
        Progress mapped = p;
        mapped.fraction = start + (end - start) * clampFraction(p.fraction);
        std::lock_guard lock(shared->mutex);
        mapped.fraction = std::max(mapped.fraction, shared->last);
        shared->last = mapped.fraction;
        if (shared->sink) shared->sink(mapped);
    };
}

void ProgressReporter::report(const QString& phase, const QString& message, double fraction) {
    range(0.0, 1.0)(Progress{phase, message, fraction});
}

double ProgressReporter::fraction() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->last;
}

}  // namespace vantorel::core
