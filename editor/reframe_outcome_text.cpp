#include "editor/reframe_outcome_text.h"

#include <QStringList>

#include <cmath>

namespace vantorel::editor {

namespace {

constexpr double kSame = 0.0005;  // below a pixel of a 1920-wide frame
constexpr double kSlight = 0.01;  // 1% of the picture
QString percent(double fraction) {
    return QString::number(std::lround(std::abs(fraction) * 100.0)) + QLatin1Char('%');
}

}  // namespace

QString reframeOutcomeText(const core::CropRect& before, const core::CropRect& after) {
    const double dx = (after.x + after.width / 2) - (before.x + before.width / 2);
    const double dy = (after.y + after.height / 2) - (before.y + before.height / 2);
    const double dw = after.width - before.width;
    const double dh = after.height - before.height;
    const double largest = std::max({std::abs(dx), std::abs(dy), std::abs(dw), std::abs(dh)});
    if (largest <= kSame)
        return QStringLiteral(
            "Auto-Reframe found nothing to change: the framing already follows the subject.");
    if (largest < kSlight)
        return QStringLiteral(
            "Auto-Reframe found the subject where the framing already was and nudged the crop "
            "slightly (less than 1% of the picture).");
    QStringList moves;
    if (std::abs(dx) >= kSlight)
        moves << percent(dx) +
                     (dx > 0 ? QStringLiteral(" to the right") : QStringLiteral(" to the left"));
    if (std::abs(dy) >= kSlight)
        moves << percent(dy) + (dy > 0 ? QStringLiteral(" down") : QStringLiteral(" up"));
    QString text = QStringLiteral("Auto-Reframe found the subject");
    if (!moves.isEmpty())
        text += QStringLiteral(" and moved the crop ") + moves.join(QStringLiteral(", "));
    const double grow = std::max(std::abs(dw), std::abs(dh));
    if (grow >= kSlight)
        text +=
            (dw + dh) < 0 ? QStringLiteral(" and zoomed in") : QStringLiteral(" and zoomed out");
    return text + QLatin1Char('.');
}

QString shotsFoundText(int shotCount) {
    if (shotCount <= 0)
        return QStringLiteral("Auto-Reframe found no shots to frame; the clip keeps its crop.");
    if (shotCount == 1)
        return QStringLiteral("Auto-Reframe found one shot and framed it on the subject.");
    return QStringLiteral("Auto-Reframe found %1 shots and framed each on its subject.")
        .arg(shotCount);
}

QString reframeFailureText(const QString& reason) {
    return QStringLiteral("Auto-Reframe could not look at this clip: %1").arg(reason);
}

}  // namespace vantorel::editor
