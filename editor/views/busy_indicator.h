#pragma once

#include "ui/turning_indicator.h"

#include <QColor>

class QAbstractButton;

namespace vantorel::editor {

// While work runs, a button shows a turning indicator where its icon sits;
// the button keeps its size and its text. Call it after setting the button's
// text (and, when not busy, its icon).
void showBusyIndicator(QAbstractButton* button, ui::TurningIndicator::Size size, bool busy,
                       const QColor& color = {});

// The button's indicator, or null when it never was busy.
ui::TurningIndicator* busyIndicator(const QAbstractButton* button);

}  // namespace vantorel::editor
