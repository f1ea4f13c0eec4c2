#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The application's symbols, drawn from our own small vector set and named by
// the symbol names the screens use ("chevron.left", "xmark", ...). An unknown
// name draws nothing.
namespace vantorel::ui::Icons {

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon icon(const QString& name, const QColor& color, int size = 16);
bool has(const QString& name);
// Draws one symbol body of the set's form (24-unit strokes, "C" for the colour,
// "B" for white), for areas that keep symbols of their own.
QPixmap fromBody(const QString& body, const QColor& color, int size, qreal devicePixelRatio = 2.0);
// The application logo, `size` pixels square.
QPixmap logo(int size, qreal devicePixelRatio = 2.0);

}  // namespace vantorel::ui::Icons
