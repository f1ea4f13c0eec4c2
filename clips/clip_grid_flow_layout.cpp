#include "clips/clip_grid_flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace vantorel::clips {

ClipGridFlowLayout::ClipGridFlowLayout(QWidget* parent, int spacing)
    : ui::ItemListLayout(parent), gap_(spacing) {}

int ClipGridFlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ClipGridFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ClipGridFlowLayout::sizeHint() const {
    return minimumSize();
}

void ClipGridFlowLayout::setMaxColumns(int columns) {
    columns = std::max(columns, 0);
    if (columns == maxColumns_) return;
    maxColumns_ = columns;
    invalidate();
}

void ClipGridFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize ClipGridFlowLayout::itemSize(const QLayoutItem* item, int areaWidth) const {
    QSize size = item->sizeHint();
    // One column is a list: an item that may grow takes the row's width.
    if (maxColumns_ == 1)
        size.setWidth(std::clamp(areaWidth, size.width(),
                                 std::max(size.width(), item->maximumSize().width())));
    return size;
}

int ClipGridFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int index = 0;
    const int n = int(items().size());
    int blockWidth = -1;  // the first row's width; later rows start where it starts
    while (index < n) {
        // Take as many items as fit in this row.
        int rowWidth = 0;
        int rowHeight = 0;
        int end = index;
        while (end < n) {
            const QSize hint = itemSize(items().at(end), area.width());
            const int next = rowWidth + (end > index ? gap_ : 0) + hint.width();
            if (end > index && next > area.width()) break;
            if (maxColumns_ > 0 && end - index >= maxColumns_) break;
            rowWidth = next;
            rowHeight = std::max(rowHeight, hint.height());
            ++end;
        }
        if (blockWidth < 0) blockWidth = rowWidth;
        if (apply) {
            int x = area.x() + std::max(0, (area.width() - blockWidth) / 2);
            for (int i = index; i < end; ++i) {
                const QSize hint = itemSize(items().at(i), area.width());
                items().at(i)->setGeometry(QRect(QPoint(x, y), hint));
                x += hint.width() + gap_;
            }
        }
        y += rowHeight + (end < n ? gap_ : 0);
        index = end;
    }
    return y - rect.y() + contentsMargins().bottom();
}

}  // namespace vantorel::clips
