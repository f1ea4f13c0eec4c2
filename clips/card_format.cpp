#include "clips/card_format.h"

#include "core/clock_text.h"
#include "ui/design_tokens.h"

#include <QStringList>

#include <cmath>

namespace vantorel::clips {

QString formatCardDuration(double seconds) {
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e15)
        seconds = 0;  // callers pass finite times
    if (seconds >= 0) return core::clockText(seconds);
    // A length below zero (a row whose end lies before its start) is shown
    // truncated toward zero with its sign on the seconds, not hidden as 0:00.
    const auto whole = static_cast<long long>(std::trunc(seconds));
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString formatTimecode(double seconds) {
    return core::clockText(seconds);
}

QColor scoreColor(qint64 score) {
    if (score >= 80) return ui::DS::success();
    if (score >= 60) return ui::DS::accent();
    if (score >= 40) return ui::DS::warning();
    return ui::DS::danger();
}

QString isolatedText(const QString& text) {
    constexpr QChar firstStrongIsolate(0x2068);
    constexpr QChar popIsolate(0x2069);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (!line.isEmpty()) line = firstStrongIsolate + line + popIsolate;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace vantorel::clips
