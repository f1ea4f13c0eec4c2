#include "editor/transcript_merge.h"

#include "captions/caption_timing_repair.h"

#include <algorithm>

namespace vantorel::editor {

void rejoinSegmentText(core::TranscriptSegment& segment) {
    segment.text = captions::CaptionTimingRepair::joinedWordText(segment.wordTimings);
}

QString storedSpelling(const QString& previous, const QString& text) {
    return previous.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") + text : text;
}

namespace {

core::TranscriptSegment pieceOf(const core::TranscriptSegment& segment,
                                std::vector<core::WordTiming> words, bool keepId) {
    core::TranscriptSegment piece = segment;
    if (!keepId) piece.id = QUuid::createUuid();
    piece.startTime = words.front().start;
    piece.endTime = words.back().end;
    for (const auto& word : words) {
        piece.startTime = std::min(piece.startTime, word.start);
        piece.endTime = std::max(piece.endTime, word.end);
    }
    piece.wordTimings = std::move(words);
    rejoinSegmentText(piece);
    return piece;
}

}  // namespace

core::TranscriptSegments mergeClipTranscript(const core::TranscriptSegments& cached,
                                             const core::TranscriptSegments& fresh,
                                             double clipStart, double clipEnd) {
    core::TranscriptSegments merged;
    for (const auto& segment : cached) {
        if (segment.endTime <= clipStart || segment.startTime >= clipEnd) {
            merged.push_back(segment);
            continue;
        }
        std::vector<core::WordTiming> before;
        std::vector<core::WordTiming> after;
        for (const auto& word : segment.wordTimings) {
            if (word.end <= clipStart)
                before.push_back(word);
            else if (word.start >= clipEnd)
                after.push_back(word);
        }
        if (!before.empty()) merged.push_back(pieceOf(segment, std::move(before), true));
        if (!after.empty()) merged.push_back(pieceOf(segment, std::move(after), false));
    }
    merged.insert(merged.end(), fresh.begin(), fresh.end());
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return merged;
}

core::TranscriptSegments rebasedClipTranscript(const core::TranscriptSegments& fileSegments,
                                               double cutStart, double clipStart, double clipEnd) {
    std::vector<core::WordTiming> kept;
    float confidence = 0.0F;
    for (const auto& segment : fileSegments) {
        confidence = std::max(confidence, segment.confidence);
        for (const auto& word : segment.wordTimings) {
            const double a = cutStart + word.start;
            const double b = cutStart + word.end;
            if (!(clipStart < b && a < clipEnd)) continue;
            kept.push_back(core::WordTiming::make(word.word, std::clamp(a, clipStart, clipEnd),
                                                  std::clamp(b, clipStart, clipEnd),
                                                  word.isWordStart));
        }
    }
    if (kept.empty()) return {};
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& x, const auto& y) { return x.start < y.start; });
    auto segment = core::TranscriptSegment::make(kept.front().start, kept.back().end, QString(),
                                                 confidence > 0.0F ? confidence : 1.0F, kept);
    rejoinSegmentText(segment);
    return {segment};
}

}  // namespace vantorel::editor
