#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The posting screens' symbols, drawn from small vector bodies; names the
// editor or the shared set knows come from there.
namespace vantorel::social::views::symbols {

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon icon(const QString& name, const QColor& color, int size = 16);

}  // namespace vantorel::social::views::symbols
