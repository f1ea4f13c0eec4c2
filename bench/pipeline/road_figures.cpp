/*
 * Reads the machine's load and core count and takes medians, for the figures the benchmark prints.
 */
#include "bench/pipeline/road_figures.h"

#include <QFile>
#include <QThread>

#include <algorithm>

namespace vantorel::bench {

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

int cores() {
    return std::max(1, QThread::idealThreadCount());
}

// Needs at least one value. An even count gives the mean of the middle two: 1, 3, 10 and 20 give
// 6.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace vantorel::bench
