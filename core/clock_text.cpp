/*
 * Turns seconds into clock text by first reducing them to whole seconds and then deriving every
 * field from that integer, so a rounded 59.5 carries into the minute as 1:00 and never reads 0:60.
 */
#include "core/clock_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace vantorel::core {

namespace {

// Far past any length a video has, and still exact in a double.
constexpr double kLongestClock = 9.0e15;

qint64 wholeSeconds(double seconds, ClockRounding rounding) {
    if (!std::isfinite(seconds)) return 0;
    const double whole = rounding == ClockRounding::nearest ? std::round(seconds) : seconds;
    if (whole <= 0) return 0;
    // The cap comes before the cast, because converting a double outside the range of qint64 is
    // undefined behaviour.
    return static_cast<qint64>(std::min(whole, kLongestClock));
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString clockText(double seconds, ClockForm form, ClockRounding rounding) {
    const qint64 total = wholeSeconds(seconds, rounding);
    const qint64 minutes = total / 60;
    const QString rest = twoDigits(total % 60);
    switch (form) {
        case ClockForm::minutes:
            break;
        case ClockForm::hours:
            if (total >= 3600)
                return QStringLiteral("%1:%2:%3")
                    .arg(total / 3600)
                    .arg(twoDigits(minutes % 60), rest);
            break;
        case ClockForm::paddedMinutes:
            return twoDigits(minutes) + QLatin1Char(':') + rest;
    }
    // Shared by the minutes form and by the hours form below 3600 seconds.
    return QString::number(minutes) + QLatin1Char(':') + rest;
}

}  // namespace vantorel::core
