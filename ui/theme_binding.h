#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace vantorel::ui {

// Keeps a widget's text colour equal to a design token across appearance changes.
void bindForeground(QWidget* widget, std::function<QColor()> token);

// A label in a token font and colour that follows the appearance.
QLabel* makeLabel(const QString& text, const QFont& font, std::function<QColor()> color,
                  QWidget* parent, bool wrap = false);

}  // namespace vantorel::ui
