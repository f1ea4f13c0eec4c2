#include "customclip/views/word_flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace vantorel::customclip::views {

WordFlowLayout::WordFlowLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing < 0 ? spacing : lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WordFlowLayout::~WordFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WordFlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int WordFlowLayout::count() const {
    return int(items_.size());
}

QLayoutItem* WordFlowLayout::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* WordFlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

int WordFlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WordFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WordFlowLayout::sizeHint() const {
    return minimumSize();
}

void WordFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WordFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + lineSpacing_;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing_;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace vantorel::customclip::views
