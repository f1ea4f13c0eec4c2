#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vantorel::exporting::views {

// Small symbols the export sheet draws itself: "arrow.up.circle",
// "chevron.down", "chevron.up", "slider.horizontal.3". Unknown names give an
// empty icon.
QIcon exportSymbol(const QString& name, const QColor& color, int size);

}  // namespace vantorel::exporting::views
