#include "clips/card_format.h"

#include "ui/design_tokens.h"

#include <cmath>

namespace vantorel::clips {

QString formatCardDuration(double seconds) {
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e15)
        seconds = 0;  // callers pass finite times
    const auto whole = static_cast<long long>(std::trunc(seconds));
    const long long minutes = whole / 60;
    const long long rest = whole % 60;
    return QString::asprintf("%lld:%02lld", minutes, rest);
}

QString formatTimecode(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    return formatCardDuration(seconds);
}

QColor scoreColor(qint64 score) {
    if (score >= 80) return ui::DS::success();
    if (score >= 60) return ui::DS::accent();
    if (score >= 40) return ui::DS::warning();
    return ui::DS::danger();
}

}  // namespace vantorel::clips
