#pragma once

#include "brandkit/brand_headline_style.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

// The hook title card laid over the first seconds of a clip: a dimmed full
// frame with a rounded panel and the hook text centred on it. The clip render
// burns it in and the editor's preview draws the very same image, so what the
// user sees over the preview is what the export shows.
namespace vantorel::render {

// Where the card's parts sit on a canvas of width × height pixels.
struct HookCardLayout {
    double fontPixelSize = 0.0;
    double padH = 0.0;       // left and right inside the panel
    double padV = 0.0;       // above and below inside the panel
    double wrapWidth = 0.0;  // the width the text wraps at
    QRectF panel;
    double cornerRadius = 0.0;
};

// The card's geometry for `text` (pure; the canvas must be at least 1 × 1).
// Font size max(0.058 × W, 14) × sizeScale; paddings 0.07 × W and 0.035 × H;
// the text wraps at textBoxWidth × W less the paddings; the panel hugs the
// text, at most 0.88 × W wide, centred; corner 12 × W / 1080 × max(corner, 0.15).
// The font size never depends on the text: a text taller than the canvas
// keeps its size and its panel runs past the top and bottom edges.
HookCardLayout hookCardLayout(int width, int height, const QString& text,
                              const brandkit::BrandHeadlineStyle& style);

// The font the card is set in at a pixel size: the interface's sans family,
// heavy when the style is bold.
QFont hookCardFont(double pixelSize, bool bold);

// The card image (premultiplied ARGB), or a null image when a side is below
// one pixel or the text is empty. A text of blanks draws an empty panel.
QImage drawHookCard(int width, int height, const QString& text,
                    const brandkit::BrandHeadlineStyle& style);

// Writes the card as "vt_hookframe_<UUID>.png" into `folder`, creating the
// file exclusively (an existing file or link there is never followed). The
// caller owns the file. Nothing on any failure, and then no file is left.
std::optional<QString> renderHookCardPNG(int width, int height, const QString& text,
                                         const brandkit::BrandHeadlineStyle& style,
                                         const QString& folder);

// Deletes the card file; failures (a missing file included) are ignored.
void removeHookCardFile(const std::optional<QString>& path);

// "#RRGGBB" after '#' and blanks are trimmed from both ends: exactly six hex
// digits, else nothing. Opaque sRGB.
std::optional<QColor> colorFromHexString(const QString& text);

}  // namespace vantorel::render
