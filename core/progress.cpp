/*
 * Offers a clamp for progress fractions and a reporter that forwards its fraction unclamped.
 */
#include "core/progress.h"

#include <algorithm>
#include <cmath>

namespace vantorel::core {

double clampFraction(double value) {
    // Positive infinity gives 0 too, not 1.
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

void reportFraction(const ProgressCallback& callback, double fraction) {
    if (callback) callback(Progress{{}, {}, fraction});
}

}  // namespace vantorel::core
