/*
 * Scales, averages and resizes score lists, taking them by value where the result is a changed
 * list, so the caller's own list stays as it was.
 */
#include "analysis/score_series.h"

#include <algorithm>

namespace vantorel::analysis {

std::vector<double> normalizeByMax(std::vector<double> values) {
    if (values.empty()) return values;
    const double maximum = *std::max_element(values.begin(), values.end());
    // Besides division by zero, this avoids a turned order: dividing {-2, -1} by -1 would give {2,
    // 1}.
    if (maximum <= 0.0) return values;
    for (double& value : values) value /= maximum;
    return values;
}

double meanOf(const std::vector<double>& values, std::size_t from, std::size_t to) {
    to = std::min(to, values.size());
    // Also covers a start past the end of the list, where the unsigned difference below would wrap
    // to a huge number.
    if (from >= to) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += values[i];
    return sum / double(to - from);
}

std::vector<double> fittedToLength(std::vector<double> values, std::size_t length) {
    values.resize(length, 0.0);
    return values;
}

}  // namespace vantorel::analysis
