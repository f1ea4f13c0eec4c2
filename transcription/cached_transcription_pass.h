#pragma once

#include "core/scored_time_range.h"
#include "transcription/windowed_transcription.h"

#include <QString>

#include <vector>

namespace vantorel::transcription {

// The transcription step of the analysis pipeline: finds the speech in the
// master audio, reuses the best cached transcript of the same source when it
// passes the quality and coverage gates, and otherwise transcribes only what is
// needed (the speech chunks; failing those, the clip ranges; failing both, the
// whole recording when it is at most 1200 s long). A fresh transcript with
// meaningful speech is written to the project's transcript cache. Throws only
// when the audio of a window cannot be written (see WindowedTranscription::
// runWindowLoop) or the store is full, and core::CancelledError.
class CachedTranscriptionPass {
public:
    explicit CachedTranscriptionPass(TranscriptionPassContext context);

    // The word-timed transcript on the source time line; empty: none.
    std::vector<core::TranscriptSegment> transcribeWithCache(
        const QString& masterAudioPath, const QString& sourceVideoPath,
        const std::vector<core::ScoredTimeRange>& clipRanges,
        const core::ProgressCallback& reporter);

    // The cleaned cached transcript on a hit (also saved for this project as
    // "cache-reuse"); empty on a miss. Each failing gate logs one line.
    std::vector<core::TranscriptSegment> loadReusableTranscript(
        const QString& sourceVideoPath,
        const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
        const std::vector<std::pair<double, double>>& clipRanges);

    WindowedTranscription& windowed() { return windowed_; }

private:
    std::vector<core::TranscriptSegment> fullVideoPass(const QString& masterAudioPath,
                                                       double duration,
                                                       const core::ProgressCallback& reporter);

    WindowedTranscription windowed_;
};

}  // namespace vantorel::transcription
