#include "import/time_remaining_format.h"

#include <cmath>

namespace vantorel::importer {

QString formatTimeRemaining(double seconds) {
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (s < 60) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s / 60) % 60);
}

}  // namespace vantorel::importer
