/*
 * Judges whether a cached transcript covers enough of the audio to be accepted, either against
 * detected speech chunks or against clip ranges. Both checks first require a segment that passes
 * isMeaningfulSegment, then compare a covered share with a fixed threshold. The speech check
 * weighs seconds, while the clip check counts clips that are touched at all.
 */
#include "transcription/transcript_coverage.h"

#include "core/transcript_quality_filter.h"
#include "transcription/transcription_logging.h"

#include <algorithm>

namespace vantorel::transcription::TranscriptCoverage {

namespace Filter = core::TranscriptQualityFilter;

bool isMeaningfulSegment(const core::TranscriptSegment& segment) {
    // Length is counted after trimming, in UTF-16 units: "Good day" has 8 and is dropped before
    // the filters are asked.
    const QString text = segment.text.trimmed();
    return text.size() >= 9 && !Filter::isNoiseText(text) && !Filter::isHallucinationPhrase(text);
}

namespace {

std::vector<core::TranscriptSegment> meaningful(
    const std::vector<core::TranscriptSegment>& segments) {
    std::vector<core::TranscriptSegment> out;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(out), isMeaningfulSegment);
    return out;
}

double speechSeconds(const std::vector<SpeechActivityDetector::SpeechChunk>& chunks) {
    double total = 0.0;
    for (const auto& chunk : chunks) total += chunk.end - chunk.start;
    return total;
}

}  // namespace

double coveredSpeechSeconds(const std::vector<core::TranscriptSegment>& segments,
                            const std::vector<SpeechActivityDetector::SpeechChunk>& chunks) {
    // Merge the meaningful segments into disjoint intervals first, so segments
    // that overlap each other cannot count the same speech twice.
    std::vector<std::pair<double, double>> spans;
    // Segments with zero or negative length cover nothing and are left out before merging.
    for (const auto& segment : segments)
        if (isMeaningfulSegment(segment) && segment.endTime > segment.startTime)
            spans.emplace_back(segment.startTime, segment.endTime);
    // Merging compares a span only with the last merged one, which works only when spans are
    // ordered by start.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& span : spans) {
        // Spans 0-5, 3-8 and 8-9 become 0-9, as touching ends join too. The max keeps 0-10 from
        // shrinking when 2-4 follows.
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    double covered = 0.0;
    // Chunk 2-6 and span 4-9 share 2 s. Against span 7-9 the difference is -1, which the clamp
    // turns into 0.
    for (const auto& chunk : chunks)
        for (const auto& [start, end] : merged)
            covered += std::max(0.0, std::min(chunk.end, end) - std::max(chunk.start, start));
    return covered;
}

bool cachedTranscriptCoversSpeech(const std::vector<core::TranscriptSegment>& segments,
                                  const std::vector<SpeechActivityDetector::SpeechChunk>& chunks) {
    if (meaningful(segments).empty()) return false;
    const double total = speechSeconds(chunks);
    // With no speech to cover, meaningful text is enough; this also prevents a division by zero.
    if (chunks.empty() || total <= 0.0) return true;
    const double share = coveredSpeechSeconds(segments, chunks) / total;
    qCInfo(lcTranscription).noquote() << "[Transcription] Cache speech coverage: " +
                                             QString::number(static_cast<qint64>(share * 100.0)) +
                                             "% of " + QString::number(static_cast<qint64>(total)) +
                                             "s";
    // With 20 s of speech, 12 s covered passes and 10 s does not.
    return share >= 0.55;
}

bool cachedTranscriptCoversClips(const std::vector<core::TranscriptSegment>& segments,
                                 const std::vector<std::pair<double, double>>& ranges) {
    const auto kept = meaningful(segments);
    if (kept.empty()) return false;
    if (ranges.empty()) return true;
    const auto covered = std::count_if(ranges.begin(), ranges.end(), [&](const auto& range) {
        return std::any_of(kept.begin(), kept.end(), [&](const auto& s) {
            // Any overlap counts the whole clip, but merely touching does not: clip 5-10 is not
            // covered by a segment from 10 to 12.
            return range.first < s.endTime && range.second > s.startTime;
        });
    });
    const double share = double(covered) / double(ranges.size());
    qCInfo(lcTranscription).noquote()
        << "[Transcription] Cache coverage: " + QString::number(covered) + "/" +
               QString::number(ranges.size()) + " clips (" +
               QString::number(static_cast<qint64>(share * 100.0)) + "%)";
    // Two of four clips pass; one of three does not.
    return share >= 0.5;
}

}  // namespace vantorel::transcription::TranscriptCoverage
