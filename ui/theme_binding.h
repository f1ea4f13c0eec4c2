#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QAbstractButton;
class QIcon;
class QLabel;
class QWidget;

namespace vantorel::ui {

// Keeps a widget's text colour equal to a design token across appearance changes.
void bindForeground(QWidget* widget, std::function<QColor()> token);

// Keeps a widget's filled background equal to a design token across appearance
// changes (the widget fills its background from then on).
void bindBackground(QWidget* widget, std::function<QColor()> token);

// Keeps a widget's own style sheet built from the tokens in effect: `sheet` runs
// now and again on every appearance change.
void bindStyleSheet(QWidget* widget, std::function<QString()> sheet);

// Keeps a button's icon drawn in the tokens in effect.
void bindIcon(QAbstractButton* button, std::function<QIcon()> icon);

// A label in a token font and colour that follows the appearance.
QLabel* makeLabel(const QString& text, const QFont& font, std::function<QColor()> color,
                  QWidget* parent, bool wrap = false);

}  // namespace vantorel::ui
