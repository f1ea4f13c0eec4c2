#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

// Small building blocks shared by the editor's panels.
namespace vantorel::editor {

// Symbol, title and, when given, an accessory at the right edge.
QWidget* sectionHeader(const QString& symbol, const QString& title, QWidget* accessory = nullptr,
                       QWidget* parent = nullptr);

// The panels' pill look: padded 10 by 6 on the control background, corner 6.
void stylePill(QAbstractButton* button);

// A framed card on the control background with a separator outline.
QWidget* cardFrame(QWidget* parent = nullptr);

}  // namespace vantorel::editor
