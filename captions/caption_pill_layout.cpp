/*
 * Turns a caption request into pixel geometry. layoutCaptionPill picks the font size from the
 * output width, splits the words into rows, measures the widest row, adds padding and then places
 * the rectangle in the frame. rowCenterY later works from that finished layout to find where one
 * row sits. The functions keep no state, so equal requests give equal geometry as long as the
 * installed fonts stay the same.
 */
#include "captions/caption_pill_layout.h"

#include "captions/caption_font.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

int captionExportFontSize(int outputWidth, double pointSize) {
    // For example 78 points at width 1080 give 92.04, rounded to 92; at width 720, 60 points give
    // 47.2, rounded to 47.
    const double scaled = std::round(pointSize * outputWidth / 1080.0 * 1.18);
    // Must come before the cast, because converting NaN to int is undefined and clamp would let
    // NaN through.
    if (!std::isfinite(scaled)) return 36;
    return static_cast<int>(std::clamp(scaled, 36.0, 180.0));
}

QFont captionMeasureFont(const QString& family, int pixelSize, bool bold) {
    QFont font(isFontFamilyInstalled(family) ? family.trimmed() : fallbackLayoutFamily());
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setKerning(true);
    return font;
}

// Returns at least one row. Counts of zero or below are skipped, counts beyond the remaining words
// are cut, and leftover words form one last row: five words with {2} give rows of 2 and 3.
std::vector<QStringList> captionRows(const QStringList& words,
                                     const std::optional<std::vector<qint64>>& rowWordCounts) {
    if (!rowWordCounts || rowWordCounts->empty()) return {words};
    std::vector<QStringList> rows;
    qsizetype next = 0;
    for (qint64 count : *rowWordCounts) {
        const qsizetype take = std::min<qsizetype>(std::max<qint64>(count, 0), words.size() - next);
        if (take <= 0) continue;
        rows.push_back(words.mid(next, take));
        next += take;
    }
    if (next < words.size()) rows.push_back(words.mid(next));
    // Reached only when there are no words at all; the result is then one empty row.
    if (rows.empty()) rows.push_back(words);
    return rows;
}

CaptionPillLayout layoutCaptionPill(const CaptionPillRequest& r) {
    const double W = r.outputWidth;
    const double H = r.outputHeight;
    const int fontSize = captionExportFontSize(r.outputWidth, r.pointSize);
    const QFontMetricsF metrics(captionMeasureFont(r.layoutFontName, fontSize, r.bold));

    CaptionPillLayout layout;
    const auto rows = captionRows(r.words, r.rowWordCounts);
    const double spacing = r.wordSpacing * W / 1080.0;
    for (const QStringList& row : rows) {
        double width = 0.0;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Words are measured one by one and joined by the requested spacing, not by the font's
            // own space character.
            width += metrics.horizontalAdvance(row.at(i));
            if (i > 0) width += spacing;
        }
        layout.contentWidth = std::max(layout.contentWidth, width);
    }

    const double padX = 14.0 * W / 1080.0;
    // Rounded up so that the text and its padding are not cut by a fraction of a pixel.
    const int pillWidth = static_cast<int>(std::ceil(2.0 * padX + layout.contentWidth));
    // A bar spans the frame less 56 pixels, or more if the text needs it: 1024 at width 1080. The
    // 56 does not scale with the width.
    layout.width = r.shape == CaptionBackdropShape::bar
                       ? std::max(pillWidth, static_cast<int>(std::ceil(W - 56.0)))
                       : pillWidth;

    const double leading = std::max(metrics.leading(), 0.0);
    layout.lineHeight = std::ceil(metrics.ascent() + std::fabs(metrics.descent()) + leading);
    layout.rowCount = std::max<int>(1, static_cast<int>(rows.size()));
    layout.rowGap = 4.0 * W / 1080.0;
    const double padY = 10.0 * W / 1080.0;
    layout.height = static_cast<int>(std::ceil(2.0 * padY + layout.lineHeight * layout.rowCount +
                                               layout.rowGap * (layout.rowCount - 1)));

    const int H_ = r.outputHeight;
    // Casts drop the fraction: at height 1920 the margin is 115.2, so 115, and an offset of 0.5
    // also gives 115.
    const int margin = static_cast<int>(H * 0.06);
    const int offset = static_cast<int>(r.verticalOffset * H * 0.12);
    const int padding = static_cast<int>(padY);
    const int outlineHalf = r.outlineWidth < 0 ? 0 : r.outlineWidth / 2;

    // A backdrop wider than the frame starts at the left edge instead of at a negative x.
    layout.x = layout.width > r.outputWidth ? 0 : (r.outputWidth - layout.width) / 2;
    switch (r.position) {
        case CaptionPosition::bottom:
            // A positive offset lifts the caption here and in the centre, but lowers it at the
            // top. The 0 limit keeps the top edge visible when the backdrop is taller than the
            // space.
            layout.y = std::max(H_ - margin - layout.height - offset, 0);
            // Measured from the frame edge to the text, so it adds the inner padding and half the
            // outline: 115 + 0 + 10 + 1 = 126 at height 1920 with an outline of 2.
            layout.textMarginV = margin + offset + padding + outlineHalf;
            break;
        case CaptionPosition::center:
            layout.y = std::max((H_ - layout.height) / 2 - offset, 0);
            // The distance of the backdrop's centre below the middle of the frame; it is 0 when
            // the backdrop sits above the middle.
            layout.textMarginV = std::max(layout.y + layout.height / 2 - H_ / 2, 0);
            break;
        case CaptionPosition::top:
            layout.y = std::max(margin + offset, 0);
            layout.textMarginV = margin + offset + padding + outlineHalf;
            break;
    }
    layout.centerX = layout.x + layout.width / 2;
    layout.centerY = layout.y + layout.height / 2;
    return layout;
}

int rowCenterY(int row, const CaptionPillLayout& layout) {
    if (layout.rowCount <= 1) return layout.centerY;
    const int n = layout.rowCount;
    const double block = layout.lineHeight * n + layout.rowGap * (n - 1);
    const int k = std::clamp(row, 0, n - 1);
    // Starts at the top of the block of rows and steps down by line height plus gap. With centerY
    // 500, three rows of 100 and a gap of 4, the block is 308 high and the centres are 396, 500
    // and 604.
    return static_cast<int>(std::round(layout.centerY - block / 2.0 +
                                       k * (layout.lineHeight + layout.rowGap) +
                                       layout.lineHeight / 2.0));
}

}  // namespace vantorel::captions
