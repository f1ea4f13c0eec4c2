#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

// The audio panels' symbols (speaker, microphone, record, stop, play, trash,
// text bubble), drawn from small vector bodies; names the shared set knows
// come from there.
namespace vantorel::treatments::audiosymbols {

QPixmap pixmap(const QString& name, const QColor& color, int size);
// A label showing the symbol in a token colour that follows the appearance.
QLabel* label(const QString& name, std::function<QColor()> color, int size, QWidget* parent);
// A button's icon in a token colour that follows the appearance.
void bindIcon(QAbstractButton* button, const QString& name, std::function<QColor()> color,
              int size);

}  // namespace vantorel::treatments::audiosymbols
