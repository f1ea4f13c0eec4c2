#pragma once

#include "captions/ass_value_encoding.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantorel::captions {

// The burn-in caption script (ASS v4.00+) that the clip and montage renders
// hand to ffmpeg's libass filter. Stateless; every function may be called from
// any thread (font measuring needs a QGuiApplication in the process).
namespace CoreASSGenerator {

// A strip of the frame reserved for captions (pixels of the play resolution).
struct CaptionBand {
    int top = 0;
    int height = 0;
};

struct ValidationResult {
    bool isValid = false;
    QStringList problems;
};

// The lines as they are burned in: the words of all lines regrouped for the
// style at the output width (lines without word timings: the non-blank ones).
std::vector<CaptionLine> makeDialogueEvents(const std::vector<CaptionLine>& lines,
                                            const CaptionStyle& style, int width);

// The whole script, every line ending with "\n". `drawBackdrops` writes the
// active-word pill as vector drawings in the script (the clip render passes
// !style.showsActiveWordPill() and draws pills as images itself). `band`
// places the captions in a reserved strip; `timeOffset` shifts every stamp.
QString makeScript(const std::vector<CaptionLine>& lines, const CaptionStyle& style, int width,
                   int height, bool drawBackdrops, std::optional<CaptionBand> band,
                   double timeOffset);

// Number of script lines that begin with "Dialogue:".
int dialogueCount(const QString& script);

// (true, {}) when the script has a dialogue event, else
// (false, {"No dialogue events found"}).
ValidationResult validate(const QString& script);
inline ValidationResult validate(const QString& script, const CaptionStyle& /*style*/) {
    return validate(script);
}

// Top y of a square emoji overlay of side `overlaySize` placed 16 px from the
// one-row caption box: above it for bottom and center captions, below it for
// top captions. `baseSize` is 60/78/96/112 for small…extraLarge.
int emojiOverlayY(CaptionPosition position, int frameWidth, int frameHeight, int overlaySize,
                  const QString& fontName, int baseSize, double verticalOffset);

// The same value under the name the clip render uses.
inline int measureLine(CaptionPosition position, int frameWidth, int frameHeight, int emojiSize,
                       const QString& fontFamily, int baseFontSize, double verticalOffset) {
    return emojiOverlayY(position, frameWidth, frameHeight, emojiSize, fontFamily, baseFontSize,
                         verticalOffset);
}

}  // namespace CoreASSGenerator
}  // namespace vantorel::captions
