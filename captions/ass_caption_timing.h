#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/transcript_segment.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Caption timing for burn-in: transcript words rebased onto a clip and snapped
// to whole frames, words grouped into rows and lines by a measured width, the
// line and word under a playhead, and the regrouping of a clip's lines for an
// export frame. Pure functions; row measuring needs a QGuiApplication.
namespace vantorel::captions::CoreASSGenerator {

using Words = std::vector<core::WordTiming>;

// Words of the segments overlapping [clipStart, clipEnd], clip-relative, cut
// to 0…max(clipEnd − clipStart, 0.1), sorted, repaired and snapped to 30 fps.
Words rebaseAndQuantize(const core::TranscriptSegments& segments, double clipStart, double clipEnd);

// Every word starts on a frame and lasts at least one frame, then ends no later
// than the next word's start (but at least 0.01 s after its own start).
Words quantizeWordTimings(const Words& words, double fps);

// Rows of at most `maxWordsPerRow` words whose measured width (font at the
// scaled base size for `referenceWidth`) fits referenceWidth − 56 pixels.
std::vector<Words> breakIntoRows(const Words& words, int maxWordsPerRow, const QString& fontName,
                                 int referenceWidth, int baseSize);

// Rows 1+2, 3+4, … as stacked lines (first-row word count); an odd last row alone.
std::vector<std::pair<Words, std::optional<qint64>>> pairRows(const std::vector<Words>& rows);

CaptionLines groupWordsIntoLines(const Words& words, const CaptionStyle& style, int maxWordsPerRow,
                                 bool useStyleWordsPerRow, double duration);

struct ActivePosition {
    int line = -1;
    int word = -1;
    bool operator==(const ActivePosition&) const = default;
};

// The line (by bisection) and word under `time`; (−1, −1) when none.
ActivePosition activePosition(const CaptionLines& lines, double time);

// All words of the lines regrouped into chunks for the style at the frame
// width (lines without words: the ones with visible text).
CaptionLines rechunkLines(const CaptionLines& lines, const CaptionStyle& style, int frameWidth);

}  // namespace vantorel::captions::CoreASSGenerator
