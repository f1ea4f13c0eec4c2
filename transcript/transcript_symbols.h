#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vantorel::transcript {

// The transcript screens' own symbols ("questionmark.circle", "text.bubble",
// "text.word.spacing", "arrow.right.to.line", "arrow.left.to.line",
// "magnifyingglass", "minus.magnifyingglass", "plus.magnifyingglass",
// "text.magnifyingglass");
// other names come from the shared set.
QPixmap symbolPixmap(const QString& name, const QColor& color, int size);
QIcon symbolIcon(const QString& name, const QColor& color, int size);

}  // namespace vantorel::transcript
