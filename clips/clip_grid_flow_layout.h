#pragma once

#include "ui/item_list_layout.h"

namespace vantorel::clips {

// Lays fixed-size items out left to right in rows that wrap at the width (or
// after a set number of columns), with equal gaps between items and rows; the
// block of rows is centred. With one column, items that may grow take the
// whole width.
class ClipGridFlowLayout : public ui::ItemListLayout {
public:
    explicit ClipGridFlowLayout(QWidget* parent = nullptr, int spacing = 16);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // At most this many items a row; 0 for as many as fit (the default).
    void setMaxColumns(int columns);
    int maxColumns() const { return maxColumns_; }

private:
    int arrange(const QRect& rect, bool apply) const;
    QSize itemSize(const QLayoutItem* item, int areaWidth) const;

    int gap_;
    int maxColumns_ = 0;
};

}  // namespace vantorel::clips
