#include "editor/views/segmented_row_layout.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

namespace vantorel::editor {
namespace {

// Four segments like "Color Fill", "Box", "Pop", "Emoji React".
const std::vector<QSize> kHints = {{50, 24}, {30, 24}, {30, 24}, {70, 24}};

TEST(SegmentedRowLayout, SegmentsWrapOntoBalancedLinesAndKeepTheirWidth) {
    const struct {
        const char* name;
        int width;
        int columns;
        int lines;
    } cases[] = {
        {"room to spare: one line", 300, 4, 1},
        {"exactly the natural width", 180, 4, 1},
        {"one pixel short: two lines of two", 179, 2, 2},
        {"the widest pair does not fit: one a line", 99, 1, 4},
        {"narrower than the widest segment", 40, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = arrangeSegments(kHints, c.width, 0, 4);
        EXPECT_EQ(a.columns, c.columns);
        EXPECT_EQ(a.lines, c.lines);
        ASSERT_EQ(a.cells.size(), kHints.size());
        for (size_t i = 0; i < kHints.size(); ++i) {
            // No label is cut: a segment is never narrower than it needs.
            EXPECT_GE(a.cells[i].width(), kHints[i].width()) << i;
            // A line starts at the left edge, and reaches the right edge
            // wherever there is room.
            const bool lastOfLine =
                (i + 1) % static_cast<size_t>(c.columns) == 0 || i + 1 == kHints.size();
            if (i % static_cast<size_t>(c.columns) == 0) {
                EXPECT_EQ(a.cells[i].left(), 0) << i;
            }
            if (lastOfLine && c.width >= kHints[i].width()) {
                EXPECT_EQ(a.cells[i].right(), c.width - 1) << i;
            }
            EXPECT_EQ(a.cells[i].top(),
                      static_cast<int>(i / static_cast<size_t>(c.columns)) * (24 + 4));
        }
    }
    EXPECT_TRUE(arrangeSegments({}, 200, 0, 4).cells.empty());
}

TEST(SegmentedRowLayout, ARowGrowsTallerWhenItWraps) {
    QWidget row;
    auto* layout = new SegmentedRowLayout(&row, 0, 4);
    for (const char* title : {"Color Fill", "Box", "Pop", "Emoji React"})
        layout->addWidget(new QPushButton(QString::fromLatin1(title)));
    const int oneLine = layout->sizeHint().width();
    EXPECT_EQ(layout->heightForWidth(oneLine), layout->sizeHint().height());
    EXPECT_GT(layout->heightForWidth(oneLine - 1), layout->sizeHint().height());
    row.resize(oneLine - 1, layout->heightForWidth(oneLine - 1));
    layout->activate();
    for (auto* b : row.findChildren<QPushButton*>()) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_LE(b->geometry().right(), row.width() - 1) << b->text().toStdString();
    }
}

}  // namespace
}  // namespace vantorel::editor
