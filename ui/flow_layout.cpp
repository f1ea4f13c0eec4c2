#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::ui {

namespace {
constexpr const char* kLineBreakProperty = "flowLineBreak";
}

FlowArrangement arrangeFlowRows(const std::vector<QSizeF>& sizes, const std::vector<bool>& breaks,
                                std::optional<double> availableWidth, double spacing,
                                double rowGap) {
    FlowArrangement result;
    if (sizes.empty()) return result;
    const double available = availableWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0.0;
    double y = 0.0;
    double rowHeight = 0.0;
    double extent = 0.0;
    auto newRow = [&](double height) {
        y += height + rowGap;
        x = 0.0;
        rowHeight = 0.0;
    };
    result.positions.reserve(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const bool lineBreak = i < breaks.size() && breaks[i];
        if (lineBreak && x > 0) newRow(rowHeight);
        const double w = sizes[i].width();
        const double h = sizes[i].height();
        if (x > 0 && x + w > available) newRow(rowHeight);
        result.positions.emplace_back(x, y);
        const double end = x + w + spacing;
        extent = std::max(extent, end);
        const double lineHeight = std::max(rowHeight, h);
        if (lineBreak) {
            newRow(lineHeight);
        } else {
            x = end;
            rowHeight = lineHeight;
        }
    }
    result.width = extent;
    result.height = y + rowHeight;
    return result;
}

FlowLayout::FlowLayout(QWidget* parent, int spacing, std::optional<int> lineSpacing)
    : ItemListLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

void FlowLayout::addWidget(QWidget* widget, bool lineBreak) {
    widget->setProperty(kLineBreakProperty, lineBreak);
    QLayout::addWidget(widget);
}

bool FlowLayout::breaksLine(const QWidget* widget) {
    return widget && widget->property(kLineBreakProperty).toBool();
}

// Hidden widgets take no place, as in Qt's box layouts.
FlowArrangement FlowLayout::arrange(std::optional<double> width,
                                    std::vector<QLayoutItem*>* shown) const {
    std::vector<QSizeF> sizes;
    std::vector<bool> breaks;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) continue;
        sizes.emplace_back(item->sizeHint());
        breaks.push_back(breaksLine(item->widget()));
        if (shown) shown->push_back(item);
    }
    return arrangeFlowRows(sizes, breaks, width, spacing_, rowSpacing());
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const double inner = std::max(width - m.left() - m.right(), 0);
    return int(std::ceil(arrange(inner, nullptr).height)) + m.top() + m.bottom();
}

// The widest item decides how narrow the layout may become.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items())
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// One row of everything (breaks aside), without the gap after the last item.
QSize FlowLayout::sizeHint() const {
    const FlowArrangement all = arrange(std::nullopt, nullptr);
    const QMargins m = contentsMargins();
    const int width = all.positions.empty() ? 0 : int(std::ceil(all.width)) - spacing_;
    return QSize(width + m.left() + m.right(), int(std::ceil(all.height)) + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> shown;
    const FlowArrangement placed = arrange(double(area.width()), &shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const QPointF at = placed.positions[i];
        shown[i]->setGeometry(QRect(QPoint(area.x() + qRound(at.x()), area.y() + qRound(at.y())),
                                    shown[i]->sizeHint()));
    }
}

}  // namespace vantorel::ui
