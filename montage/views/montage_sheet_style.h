#pragma once

// The look the montage sheet's pages share: its greys, text colour, labels,
// buttons and the gradient tiles of the modes. Only the sheet's files use it.

#include "ui/design_tokens.h"

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;

namespace vantorel::montage::sheet {

namespace DS = vantorel::ui::DS;

// The sheet is drawn on dark greys in every appearance; its primary text is light.
inline const QString kPrimary = QStringLiteral("rgb(242,242,247)");
inline const QColor kPrimaryColor(242, 242, 247);

QString grey(double level);
QString css(const QColor& c, double alpha = 1.0);
QLabel* label(const QString& text, const QFont& font, const QString& color, QWidget* parent,
              bool wrap = false);
QFont semibold(QFont f);
QLabel* sectionTitle(const QString& text, QWidget* parent);
QPushButton* plainButton(const QString& text, QWidget* parent, const QString& objectName);
QString boxedButtonSheet(const QString& fg, const QString& border, int radius);
QWidget* hline(QWidget* parent, double level);
// Empties a layout, hiding and deleting its widgets.
void clearLayout(QLayout* layout);

// A rounded tile filled with a mode's gradient (or a flat grey) under a symbol.
class GradientTile : public QWidget {
public:
    GradientTile(int size, int radius, QWidget* parent);
    void set(QColor a, QColor b, const QString& symbol, QColor symbolColor);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int radius_;
    QColor a_ = Qt::gray, b_ = Qt::gray, symbolColor_ = Qt::white;
    QString symbol_;
};

// A button whose face is its own layout of tile, texts and check mark.
class ModeCard : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
};

}  // namespace vantorel::montage::sheet
