#include "editor/views/segmented_row_layout.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

namespace vantorel::editor {

SegmentedRowArrangement arrangeSegments(const std::vector<QSize>& hints, int width, int spacing,
                                        int lineSpacing) {
    SegmentedRowArrangement out;
    const int n = static_cast<int>(hints.size());
    if (n == 0) return out;
    // Lines of `columns` segments each (the last may hold fewer); the widest
    // line's natural width decides whether the arrangement fits.
    auto neededWidth = [&](int columns) {
        int widest = 0;
        for (int start = 0; start < n; start += columns) {
            int line = 0;
            const int end = std::min(n, start + columns);
            for (int i = start; i < end; ++i) line += hints[static_cast<size_t>(i)].width();
            widest = std::max(widest, line + (end - start - 1) * spacing);
        }
        return widest;
    };
    // Balanced choices only: 4 segments go 4, 2 + 2 or one a line, never 3 + 1.
    int columns = 1;
    for (int lines = 1; lines <= n; ++lines) {
        const int c = (n + lines - 1) / lines;
        if (neededWidth(c) <= width || c == 1) {
            columns = c;
            break;
        }
    }
    out.columns = columns;
    out.lines = (n + columns - 1) / columns;
    int lineHeight = 0;
    for (const QSize& h : hints) lineHeight = std::max(lineHeight, h.height());
    for (int start = 0, line = 0; start < n; start += columns, ++line) {
        const int end = std::min(n, start + columns);
        const int k = end - start;
        int natural = (k - 1) * spacing;
        for (int i = start; i < end; ++i) natural += hints[static_cast<size_t>(i)].width();
        // Extra room is shared evenly; a line too narrow even for one
        // segment leaves it at the full width.
        const int extra = std::max(0, width - natural);
        int x = 0;
        for (int i = start; i < end; ++i) {
            const int share = extra / k + ((i - start) < extra % k ? 1 : 0);
            int w = hints[static_cast<size_t>(i)].width() + share;
            if (i == end - 1) w = std::max(w, width - x);
            out.cells.emplace_back(x, line * (lineHeight + lineSpacing), w, lineHeight);
            x += w + spacing;
        }
    }
    return out;
}

SegmentedRowLayout::SegmentedRowLayout(QWidget* parent, int spacing, int lineSpacing)
    : ui::ItemListLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

std::vector<QSize> SegmentedRowLayout::hints() const {
    std::vector<QSize> out;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) continue;
        QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        out.push_back(hint);
    }
    return out;
}

int SegmentedRowLayout::heightForWidth(int width) const {
    const auto a = arrangeSegments(hints(), width, spacing_, lineSpacing_);
    if (a.cells.empty()) return 0;
    return a.cells.back().bottom() + 1;
}

QSize SegmentedRowLayout::minimumSize() const {
    // The height at a given width comes from heightForWidth; the floor is one line.
    QSize widest;
    for (const QSize& s : hints()) widest = widest.expandedTo(s);
    return widest;
}

QSize SegmentedRowLayout::sizeHint() const {
    const auto h = hints();
    int total = h.empty() ? 0 : static_cast<int>(h.size() - 1) * spacing_;
    for (const QSize& s : h) total += s.width();
    return {total, heightForWidth(total)};
}

void SegmentedRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto a = arrangeSegments(hints(), rect.width(), spacing_, lineSpacing_);
    size_t next = 0;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) continue;
        item->setGeometry(a.cells[next++].translated(rect.topLeft()));
    }
}

}  // namespace vantorel::editor
