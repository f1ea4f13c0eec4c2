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
// The application logo, `size` pixels square.
QPixmap logo(int size, qreal devicePixelRatio = 2.0);

}  // namespace vantorel::ui::Icons
