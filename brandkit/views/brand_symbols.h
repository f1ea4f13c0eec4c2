#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The brand screens' own symbols ("paintbrush" for the settings tab, "trash"
// for removing a font, the logo template editor's section symbols and upload
// placeholder), drawn in the shared symbols' 24-unit line style.
namespace vantorel::brandkit::views {

// An empty icon for a name it does not know.
QIcon brandSymbol(const QString& name, const QColor& color, int size = 16);

}  // namespace vantorel::brandkit::views
