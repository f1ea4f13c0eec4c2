#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/transcript_segment.h"

#include <optional>
#include <vector>

// The caption timing that everything downstream shows or burns in: the
// caption-line timing pipeline, the mapping of a transcript to a clip's
// caption lines, and the on-screen chunks of the burned-in captions.
namespace vantorel::captions::CaptionTimingRepair {

// One on-screen caption chunk with its visibility interval.
struct SyncChunk {
    std::vector<core::WordTiming> words;  // sorted by start
    double visibleStart = 0.0;
    double visibleEnd = 0.0;
    std::optional<qint64> firstLineWordCount;  // top-row words of a two-row chunk

    bool operator==(const SyncChunk&) const = default;
};

// Lines built from words to clip-local, frame-aligned, non-overlapping lines,
// each with at least one word.
CaptionLines buildClipCaptionLines(const CaptionLines& lines, double clipDuration,
                                   double frameRate);

// A project transcript (source time) cut to clipStart...clipEnd and mapped to
// caption lines in clip time.
CaptionLines captionLinesForClip(const core::TranscriptSegments& segments, double clipStart,
                                 double clipEnd, double frameRate);

// One segment's words wholly inside the clip as a clip-time line; nothing when
// none lies inside. `debugCounter` limits the words logged over a mapping.
std::optional<CaptionLine> segmentCaptionLine(const core::TranscriptSegment& segment,
                                              double clipStart, double clipEnd, int& debugCounter);

// Words grouped into chunks of at most `maxWords` (1...4) that fit the frame
// width with the style's caption font, paired into two-row chunks when the
// style is stacked.
std::vector<SyncChunk> syncChunks(const std::vector<core::WordTiming>& words, int maxWords,
                                  const std::optional<CaptionStyle>& style, int frameWidth,
                                  std::optional<double> clipDuration);

std::vector<SyncChunk> applyChunkVisibility(const std::vector<SyncChunk>& chunks,
                                            std::optional<double> clipDuration);

// Base font size of the chunk measure for a style (78 without one).
double chunkBaseFontSize(const std::optional<CaptionStyle>& style);

}  // namespace vantorel::captions::CaptionTimingRepair
