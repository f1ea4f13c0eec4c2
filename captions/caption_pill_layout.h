#pragma once

#include "captions/caption_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Geometry shared by the caption backdrop images and the burn-in script: font
// size at the output resolution, rows and their widths, the backdrop rectangle
// for the style's position and offset, and the centre line of each row. All
// lengths are output pixels; proportional lengths scale with width / 1080, the
// edge margin and the vertical offset with the output height.
namespace vantorel::captions {

struct CaptionPillLayout {
    double contentWidth = 0.0;  // widest row of words
    int width = 0;              // backdrop width
    int height = 0;             // backdrop height
    int x = 0;                  // backdrop left edge
    int y = 0;                  // backdrop top edge
    int centerX = 0;
    int centerY = 0;
    int textMarginV = 0;  // vertical margin of the text anchor
    double lineHeight = 0.0;
    double rowGap = 0.0;
    int rowCount = 1;
};

// round(pointSize x outputWidth / 1080 x 1.18), clamped to 36...180.
int captionExportFontSize(int outputWidth, double pointSize);

// The font used to measure captions: `family` at `pixelSize` pixels, or the
// bold default sans when no such family is installed.
QFont captionMeasureFont(const QString& family, int pixelSize, bool bold = true);

// Splits `words` into rows by `rowWordCounts` (absent or empty: one row).
std::vector<QStringList> captionRows(const QStringList& words,
                                     const std::optional<std::vector<qint64>>& rowWordCounts);

struct CaptionPillRequest {
    QStringList words;  // in the case they are shown in
    QString layoutFontName;
    CaptionPosition position = CaptionPosition::bottom;
    int outputWidth = 1080;
    int outputHeight = 1920;
    int outlineWidth = 2;
    std::optional<std::vector<qint64>> rowWordCounts;
    double pointSize = 78.0;
    double verticalOffset = 0.0;
    double wordSpacing = 4.0;  // in 1080ths of the output width
    CaptionBackdropShape shape = CaptionBackdropShape::bar;
    bool bold = true;
};

CaptionPillLayout layoutCaptionPill(const CaptionPillRequest& request);

// The y of a row's centre line; an index out of range counts as the nearest row.
int rowCenterY(int row, const CaptionPillLayout& layout);

}  // namespace vantorel::captions
