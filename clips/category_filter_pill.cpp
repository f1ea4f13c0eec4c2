#include "clips/category_filter_pill.h"

#include "ui/design_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel::clips {

CategoryFilterPill::CategoryFilterPill(core::ClipCategory category, bool isSelected,
                                       std::function<void()> onTap, QWidget* parent)
    : QPushButton(title(category), parent), category_(category), selected_(isSelected) {
    setCursor(Qt::PointingHandCursor);
    setFont(ui::DS::fontCaptionStrong());
    const int width = fontMetrics().horizontalAdvance(text()) + 2 * ui::DS::Spacing::m;
    setFixedSize(width, 26);
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QString CategoryFilterPill::title(core::ClipCategory category) {
    const QString raw = core::rawValue(category);
    return raw.isEmpty() ? raw : raw.left(1).toUpper() + raw.mid(1);
}

void CategoryFilterPill::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void CategoryFilterPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = selected_ ? ui::DS::accent() : ui::DS::controlBackground();
    if (!selected_ && underMouse()) fill = ui::DS::controlHover();
    if (isDown()) fill = selected_ ? fill.darker(115) : ui::DS::controlPressed();
    p.fillPath(path, fill);
    if (hasFocus()) {  // the keyboard focus ring, visible on a selected pill too
        p.setPen(QPen(selected_ ? ui::DS::accent().darker(150) : ui::DS::accent(), 2.0));
        p.drawPath(path);
    } else if (!selected_) {
        p.setPen(QPen(ui::DS::separator(), 1.0));
        p.drawPath(path);
    }
    p.setPen(selected_ ? QColor(Qt::white) : ui::DS::textPrimary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vantorel::clips
