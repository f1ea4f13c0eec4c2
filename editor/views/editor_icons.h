#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The editor's own symbols (transport, tab rail, trim and reframe controls),
// drawn from small vector bodies; names the shared set knows come from there.
class QAbstractButton;

namespace vantorel::editor::icons {

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon icon(const QString& name, const QColor& color, int size = 16);
// Keeps a button's symbol drawn in a token colour as the appearance changes.
void bindSymbol(QAbstractButton* button, const QString& name, QColor (*color)(), int size = 16);

}  // namespace vantorel::editor::icons
