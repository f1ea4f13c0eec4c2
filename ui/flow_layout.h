#pragma once

#include "ui/item_list_layout.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace vantorel::ui {

// Where the row arrangement puts each item, and the block it takes.
struct FlowArrangement {
    std::vector<QPointF> positions;
    double width = 0.0;
    double height = 0.0;
};

// Sets items of the given sizes left to right in rows, like words in a
// paragraph. A new row starts when an item that does not open a row would
// reach past `availableWidth` (its own right edge counts, not the gap after
// it); an item that opens a row stays there however wide it is. An item whose
// break flag is set stands on a row of its own. The width includes the gap
// after the last item of the widest row; rows are `rowGap` apart. Without an
// available width everything stands on one row, apart from the breaks.
FlowArrangement arrangeFlowRows(const std::vector<QSizeF>& sizes, const std::vector<bool>& breaks,
                                std::optional<double> availableWidth, double spacing,
                                double rowGap);

// A layout that wraps its items like words: each item at its size hint, left
// to right, a new row when the next does not fit. Chips and preset rows use
// it so they wrap in a narrow panel instead of clipping.
class FlowLayout : public ItemListLayout {
public:
    // `lineSpacing` is the gap between rows; the same as `spacing` when absent.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6,
                        std::optional<int> lineSpacing = std::nullopt);

    // Adds a widget that stands alone on its row when `lineBreak` is set
    // (a speaker label above its words, say).
    void addWidget(QWidget* widget, bool lineBreak);
    using QLayout::addWidget;
    // The break flag of a widget: its "flowLineBreak" property.
    static bool breaksLine(const QWidget* widget);

    int horizontalSpacing() const { return spacing_; }
    int rowSpacing() const { return lineSpacing_.value_or(spacing_); }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    FlowArrangement arrange(std::optional<double> width, std::vector<QLayoutItem*>* shown) const;

    int spacing_;
    std::optional<int> lineSpacing_;
};

}  // namespace vantorel::ui
