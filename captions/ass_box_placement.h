#pragma once

#include "captions/caption_pill_layout.h"
#include "captions/caption_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Where the burn-in script places a line: at the centre of its caption box
// (pill position, stacked row positions), with a vector backdrop behind it, and
// the top edge of the emoji overlays beside the captions.
namespace vantorel::captions::CoreASSGenerator {

using CaptionBox = CaptionPillLayout;

// The caption box of a line's word texts (already upper-cased when the style
// forces capitals) for the style at the frame size. `rowSplit` gives the word
// counts of stacked rows.
CaptionBox captionBox(const QStringList& wordTexts, const CaptionStyle& style,
                      const QString& fontName, int frameWidth, int frameHeight, int outlineWidth,
                      const std::optional<std::vector<qint64>>& rowSplit);

// "{\an5\pos(cx,cy)}", or "" without a box or when the centre is off frame
// (logged).
QString pillPositionTag(const std::optional<CaptionBox>& box, int frameWidth);

// One "Dialogue: 0," Backdrop line (a black box in the style's opacity and
// roundness, centred on the caption box), or nothing when the style shows no
// pill or the box is missing or off frame.
std::optional<QString> backdropEvent(const std::optional<CaptionBox>& box,
                                     const CaptionStyle& style, int frameWidth, double start,
                                     double end, double timeOffset);

// The ASS drawing of the backdrop shape around the origin ("{\p1}m …{\p0}").
QString backdropShape(int boxWidth, int boxHeight, double roundness);

// Emoji overlay top from a measured row height (see emojiOverlayY).
int emojiOverlayYForRowHeight(CaptionPosition position, int frameWidth, int frameHeight,
                              int overlaySize, double rowHeight, double verticalOffset);

}  // namespace vantorel::captions::CoreASSGenerator
