/*
 * Places a caption's box on the frame and writes the ASS text that draws its backdrop, and finds
 * the height for an emoji overlay beside the caption. captionBox() gets the box from the layout
 * code; pillPositionTag() and backdropEvent() then take that box, and given the same one they
 * centre text and backdrop on the same point. The emoji functions do not use the box but work out
 * the row's height and margins themselves.
 */
#include "captions/ass_box_placement.h"

#include "captions/ass_logging.h"
#include "captions/ass_style_values.h"
#include "captions/ass_value_encoding.h"
#include "captions/core_ass_generator.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CoreASSGenerator {

namespace {

QString num(int v) {
    return QString::number(v);
}

// Tests only the centre's x, with both edges included: on a frame 1080 wide, 0 and 1080 pass and
// 1081 does not.
bool onFrame(const CaptionBox& box, int frameWidth) {
    return box.centerX >= 0 && box.centerX <= frameWidth;
}

}  // namespace

CaptionBox captionBox(const QStringList& wordTexts, const CaptionStyle& style,
                      const QString& fontName, int frameWidth, int frameHeight, int outlineWidth,
                      const std::optional<std::vector<qint64>>& rowSplit) {
    CaptionPillRequest request;
    request.words = wordTexts;
    request.layoutFontName = fontName;
    request.position = style.position;
    request.outputWidth = frameWidth;
    request.outputHeight = frameHeight;
    request.outlineWidth = outlineWidth;
    request.rowWordCounts = rowSplit;
    request.pointSize = baseFontSize(style.size);
    // A NaN or infinite offset counts as none, so it can't spread into the box's coordinates.
    request.verticalOffset = std::isfinite(style.verticalOffset) ? style.verticalOffset : 0.0;
    request.wordSpacing = 4.0;
    request.shape = style.backdropShape;
    request.bold = true;
    return layoutCaptionPill(request);
}

// An empty result leaves the text without a position of its own. A missing box gives that
// silently, an off-frame one with a log line.
QString pillPositionTag(const std::optional<CaptionBox>& box, int frameWidth) {
    if (!box) return {};
    if (!onFrame(*box, frameWidth)) {
        qCInfo(lcASSGenerator).noquote()
            << QStringLiteral("[ASSGenerator] Skipping off-frame pill pos x=%1 (PlayResX=%2)")
                   .arg(box->centerX)
                   .arg(frameWidth);
        return {};
    }
    return QStringLiteral("{\\an5\\pos(%1,%2)}").arg(box->centerX).arg(box->centerY);
}

// Draws around (0,0), so the event's \pos places the centre. The corner radius comes from the
// height: 300 by 80 with roundness 0.5 gives r = 20, and the path starts at (-150,-20). Roundness
// above 1 counts as 1; a negative or non-finite one gives square corners.
QString backdropShape(int boxWidth, int boxHeight, double roundness) {
    int r = 0;
    if (std::isfinite(roundness) && roundness >= 0 && boxHeight >= 1)
        r = roundHalfAway(boxHeight * 0.5 * std::min(roundness, 1.0));
    const int hw = boxWidth / 2;
    const int hh = boxHeight / 2;
    QStringList parts;
    auto pt = [&](int x, int y) { return num(x) + u' ' + num(y); };
    if (r < 1) {
        return QStringLiteral("{\\p1}m ") + pt(-hw, -hh) + QStringLiteral(" l ") + pt(hw, -hh) +
               QStringLiteral(" l ") + pt(hw, hh) + QStringLiteral(" l ") + pt(-hw, hh) +
               QStringLiteral("{\\p0}");
    }
    // Runs clockwise from the left edge, just below the top left corner. Each curve has both
    // control points on the corner itself, which makes it squarer than a circular arc of the same
    // radius.
    return QStringLiteral("{\\p1}m ") + pt(-hw, r - hh) + QStringLiteral(" b ") + pt(-hw, -hh) +
           u' ' + pt(-hw, -hh) + u' ' + pt(r - hw, -hh) + QStringLiteral(" l ") + pt(hw - r, -hh) +
           QStringLiteral(" b ") + pt(hw, -hh) + u' ' + pt(hw, -hh) + u' ' + pt(hw, r - hh) +
           QStringLiteral(" l ") + pt(hw, hh - r) + QStringLiteral(" b ") + pt(hw, hh) + u' ' +
           pt(hw, hh) + u' ' + pt(hw - r, hh) + QStringLiteral(" l ") + pt(r - hw, hh) +
           QStringLiteral(" b ") + pt(-hw, hh) + u' ' + pt(-hw, hh) + u' ' + pt(-hw, hh - r) +
           QStringLiteral("{\\p0}");
}

std::optional<QString> backdropEvent(const std::optional<CaptionBox>& box,
                                     const CaptionStyle& style, int frameWidth, double start,
                                     double end, double timeOffset) {
    if (!style.showsActiveWordPill() || !box || !onFrame(*box, frameWidth)) return std::nullopt;
    const double opacity =
        std::isfinite(style.pillBackdropOpacity) ? style.pillBackdropOpacity : 1.0;
    // ASS alpha runs backwards, with 0 opaque and 255 clear. Full opacity still lets the picture
    // through: 1.0 gives 0.38 * 255 = 96.9, and 0.5 gives 175.95.
    const QString alpha = alphaHex((1.0 - 0.62 * opacity) * 255.0);
    return QStringLiteral("Dialogue: 0,") + assTime(start, timeOffset) + u',' +
           assTime(end, timeOffset) + QStringLiteral(",Backdrop,,0,0,0,,") +
           QStringLiteral("{\\an5\\pos(%1,%2)}").arg(box->centerX).arg(box->centerY) +
           fadeTag(true, true, end - start) + QStringLiteral("{\\1c&H000000&\\1a&H") + alpha +
           QStringLiteral("&\\3c&H000000&\\3a&H") + alpha + QStringLiteral("&\\bord0\\shad0}") +
           backdropShape(box->width, box->height, style.backdropCornerRoundness) + u'\n';
}

// Puts the overlay 16 below a top caption and 16 above the others. On 1080 by 1920 with a row of
// 60 and no offset, b is 80 and k is 115, so top gives 211; a 100 high overlay gets 804 at center
// and 1609 at bottom. A positive offset moves it down at top but up at center and bottom.
int emojiOverlayYForRowHeight(CaptionPosition position, int frameWidth, int frameHeight,
                              int overlaySize, double rowHeight, double verticalOffset) {
    const double offset = std::isfinite(verticalOffset) ? verticalOffset : 0.0;
    const int b = static_cast<int>(std::ceil(2.0 * frameWidth * 10.0 / 1080.0 + rowHeight));
    const int k = static_cast<int>(std::floor(frameHeight * 0.06));
    const int j = static_cast<int>(std::floor(offset * frameHeight * 0.12));
    switch (position) {
        case CaptionPosition::top:
            // The inner limit keeps the caption's top on the frame, the outer one the overlay's
            // lower edge.
            return std::min(std::max(k + j, 0) + b + 16, frameHeight - overlaySize);
        case CaptionPosition::center:
            return std::max((frameHeight - b) / 2 - j - 16 - overlaySize, 0);
        case CaptionPosition::bottom:
            break;
    }
    return std::max(frameHeight - k - b - j - 16 - overlaySize, 0);
}

int emojiOverlayY(CaptionPosition position, int frameWidth, int frameHeight, int overlaySize,
                  const QString& fontName, int baseSize, double verticalOffset) {
    // The font is measured at the size scaled to the frame, for a single row. Ascent 45.2, descent
    // 11.3 and no leading make 56.5, rounded up to 57; negative leading is ignored so it can't
    // shrink the row.
    const QFontMetricsF metrics(
        captionMeasureFont(fontName, scaledCaptionFontSize(frameWidth, baseSize)));
    const double rowHeight = std::ceil(metrics.ascent() + std::abs(metrics.descent()) +
                                       std::max(metrics.leading(), 0.0));
    return emojiOverlayYForRowHeight(position, frameWidth, frameHeight, overlaySize, rowHeight,
                                     verticalOffset);
}

}  // namespace vantorel::captions::CoreASSGenerator
