#pragma once

#include <QString>

#include <vector>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small controls the Captions panel's sections share: labels, cards,
// segmented rows and buttons in the panel's look.
namespace vantorel::editor::caption_controls {

QLabel* smallLabel(const QString& text, QWidget* parent);
QLabel* heading(const QString& text, QWidget* parent);
QFrame* divider(QWidget* parent);

// A card of the panel: padded column on the control background, corner 6.
// `name` is both its object name and the selector of its look.
QWidget* card(QWidget* parent, int padding, int spacing, QVBoxLayout** layout,
              bool separatorBorder = true, const QString& name = QStringLiteral("captionCard"));

// A segmented control: checkable buttons in one exclusive group, ids as given.
QWidget* segmented(QWidget* parent, const QString& name, const QStringList& titles,
                   const std::vector<int>& ids, QButtonGroup** group, int maxWidth = 0);

// Checks the button of `id`, or none when the group has no such button.
void check(QButtonGroup* group, int id);

QPushButton* actionButton(const QString& name, const QString& symbol, const QString& title,
                          bool prominent, QWidget* parent);

// `label` on the left, `control` on the right of one row.
QWidget* labelledRow(QWidget* parent, const QString& label, QWidget* control);

double finiteOr(double v, double fallback);

}  // namespace vantorel::editor::caption_controls
