#include "montage/views/montage_sheet_style.h"

#include "ui/icons.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantorel::montage::sheet {

QString grey(double level) {
    const int v = int(std::round(level * 255));
    return QStringLiteral("rgb(%1,%1,%1)").arg(v);
}
QString css(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* label(const QString& text, const QFont& font, const QString& color, QWidget* parent,
              bool wrap) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color));
    l->setWordWrap(wrap);
    return l;
}

QFont semibold(QFont f) {
    f.setWeight(QFont::DemiBold);
    return f;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    QFont f = DS::fontCaptionStrong();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return label(text, f, css(DS::accent()), parent);
}

GradientTile::GradientTile(int size, int radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {
    setFixedSize(size, size);
}

void GradientTile::set(QColor a, QColor b, const QString& symbol, QColor symbolColor) {
    a_ = a, b_ = b, symbol_ = symbol, symbolColor_ = symbolColor;
    update();
}

void GradientTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, a_);
    g.setColorAt(1, b_);
    QPainterPath path;
    path.addRoundedRect(rect(), radius_, radius_);
    p.fillPath(path, g);
    if (ui::Icons::has(symbol_)) {
        const int s = width() / 2;
        p.drawPixmap((width() - s) / 2, (height() - s) / 2, s, s,
                     ui::Icons::pixmap(symbol_, symbolColor_, s));
    } else {
        p.setPen(symbolColor_);
        p.setFont(semibold(DS::fontBody()));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("✦"));
    }
}

QSize ModeCard::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize();
}
QSize ModeCard::minimumSizeHint() const {
    return layout() ? QSize(0, layout()->minimumSize().height()) : QSize();
}
bool ModeCard::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}
int ModeCard::heightForWidth(int w) const {
    return layout()->totalHeightForWidth(w);
}

QPushButton* plainButton(const QString& text, QWidget* parent, const QString& objectName) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString boxedButtonSheet(const QString& fg, const QString& border, int radius) {
    return QStringLiteral(
               "QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:%4px;"
               "padding:10px 24px;font-weight:600;}"
               "QPushButton:disabled{color:%5;border-color:%5;}")
        .arg(fg, grey(0.14), border)
        .arg(radius)
        .arg(grey(0.35));
}

QWidget* hline(QWidget* parent, double level) {
    auto* l = new QWidget(parent);
    l->setFixedHeight(1);
    l->setStyleSheet(QStringLiteral("background:%1;").arg(grey(level)));
    return l;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace vantorel::montage::sheet
