#pragma once

#include "ui/item_list_layout.h"

#include <vector>

namespace vantorel::editor {

// Where the segments of a row go at a given width: how many stand on each line
// and each segment's rectangle.
struct SegmentedRowArrangement {
    int columns = 0;
    int lines = 0;
    std::vector<QRect> cells;
};

// Lays `hints` (each segment's natural size) into `width`: all on one line
// when they fit, else on the fewest balanced lines where every segment keeps
// its natural width. The room left on a line is shared out evenly, so the
// segments still span the whole row.
SegmentedRowArrangement arrangeSegments(const std::vector<QSize>& hints, int width, int spacing,
                                        int lineSpacing);

// The layout of a segmented control in a side column: its segments share one
// line while their labels fit and move to a second line when they no longer
// do, so no label is ever cut off.
class SegmentedRowLayout : public ui::ItemListLayout {
public:
    explicit SegmentedRowLayout(QWidget* parent = nullptr, int spacing = 0, int lineSpacing = 4);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> hints() const;

    int spacing_;
    int lineSpacing_;
};

}  // namespace vantorel::editor
