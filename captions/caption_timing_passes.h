#pragma once

#include "captions/caption_line.h"
#include "core/transcript_segment.h"

#include <vector>

// The passes of the caption-line timing pipeline (see caption_sync_chunks.h).
namespace vantorel::captions::CaptionTimingRepair {

// Words bounded to spanStart...spanEnd without overlaps; synthetic timings (all
// words share one start or one end) are re-spread over the span by text weight.
std::vector<core::WordTiming> fitWordsToSpan(const std::vector<core::WordTiming>& words,
                                             double spanStart, double spanEnd);

// Each word ends by the next word's start and lasts at most 0.7 s.
std::vector<core::WordTiming> capWordDurations(const std::vector<core::WordTiming>& words);

// Word times snapped to frames; the input unchanged when the result would be
// invalid (zero durations or overlaps).
std::vector<core::WordTiming> quantizeWordsToFrames(const std::vector<core::WordTiming>& words,
                                                    double frameRate);

// Lines still in source time (well past the clip start or past its end) are
// shifted to clip time.
CaptionLines localizeCaptionLinesIfNeeded(const CaptionLines& lines, double clipDuration);

CaptionLines shiftCaptionLines(const CaptionLines& lines, double offset, double clipDuration);

}  // namespace vantorel::captions::CaptionTimingRepair
