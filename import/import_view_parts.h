#pragma once

// Small pieces the import screen's files share.

#include <QPainterPath>
#include <QRectF>

namespace vantorel::importer {

// The height of the intake row's upload card, Browse, the URL card and the
// selected file's card.
inline constexpr int kIntakeHeight = 64;

inline QPainterPath roundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace vantorel::importer
