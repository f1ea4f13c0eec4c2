#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The creator's symbols: its own few, then the editor's and the shared set.
namespace vantorel::customclip::views::icons {

QIcon icon(const QString& name, const QColor& color, int size = 16);

}  // namespace vantorel::customclip::views::icons
