#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Symbols of the Brand and Title tabs; names they do not know come from the
// editor's own set.
namespace vantorel::editor::brandicons {

QPixmap pixmap(const QString& name, const QColor& color, int size);
QIcon icon(const QString& name, const QColor& color, int size = 16);

}  // namespace vantorel::editor::brandicons
