/*
 * Finds the stretches of audio worth transcribing and joins the transcripts of neighbouring
 * segments. energyWindows reduces a WAV to one RMS level per window; speechChunks derives a
 * threshold from such levels, groups loud windows into runs, then pads, merges and cuts them. Both
 * must be given the same window length, because speechChunks turns window indexes into seconds
 * with it. mergeSegmentTranscripts works on timed text and lets the later transcript win from the
 * boundary on.
 */
#include "transcription/speech_activity_detector.h"

#include "platform/speech_engine_audio.h"

#include <algorithm>
#include <cmath>

namespace vantorel::transcription::SpeechActivityDetector {

namespace {

constexpr qint64 kReadChunkFrames = 480'000;
constexpr double kSilentPeak = 0.004;
constexpr double kMinimumThreshold = 0.0045;
constexpr double kShortestRemainder = 0.25;

struct Run {
    double start;
    double end;
};

}  // namespace

EnergyLevels energyWindows(const QString& audioPath, double windowSeconds) {
    platform::WavReader reader(audioPath);
    const platform::WavFormat& format = reader.format();
    EnergyLevels result;
    result.windowSeconds = windowSeconds;
    if (format.sampleRate <= 0 || format.frameCount <= 0) return result;

    // At least one frame, so that count can reach it; 0.5 s at 16,000 Hz gives 8,000.
    const qint64 windowFrames =
        std::max<qint64>(1, static_cast<qint64>(windowSeconds * format.sampleRate));
    const qint64 capacity = std::max<qint64>(1, std::min(kReadChunkFrames, format.frameCount));
    result.levels.reserve(static_cast<size_t>(
        std::max<qint64>(1, (format.frameCount + windowFrames - 1) / windowFrames)));

    std::vector<float> buffer;
    buffer.reserve(static_cast<size_t>(capacity * format.channels));
    // Kept outside the read loop so a window can span two reads.
    double sum = 0.0;
    qint64 count = 0;
    const int channels = format.channels;
    while (reader.position() < format.frameCount) {
        const qint64 got = reader.read(capacity, buffer);
        // A read that yields nothing must end the loop, or it could repeat without progress.
        if (got <= 0) break;
        for (qint64 f = 0; f < got; ++f) {
            float sample = buffer[static_cast<size_t>(f * channels)];
            // Channels are averaged before squaring, so opposite signals cancel out.
            if (channels > 1) {
                float mixed = 0.0F;
                for (int c = 0; c < channels; ++c)
                    mixed += buffer[static_cast<size_t>(f * channels + c)];
                sample = mixed / static_cast<float>(channels);
            }
            sum += static_cast<double>(sample) * static_cast<double>(sample);
            if (++count == windowFrames) {
                result.levels.push_back(std::sqrt(sum / static_cast<double>(count)));
                sum = 0.0;
                count = 0;
            }
        }
    }
    // A partial last window is divided by its own count, so its level is not diluted.
    if (count > 0) result.levels.push_back(std::sqrt(sum / static_cast<double>(count)));
    return result;
}

std::vector<SpeechChunk> speechChunks(const std::vector<double>& levels, double windowSeconds,
                                      double totalDuration, double mergeGap, double padding,
                                      double minimumChunk, double maximumChunk) {
    if (windowSeconds <= 0.0 || totalDuration <= 0.0 || levels.empty()) return {};
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // Percentiles keep a few odd windows from setting the scale. With 100 levels these are sorted
    // indexes 19 and 94, so at least six windows must exceed kSilentPeak for any chunk to result.
    const double noiseFloor = sorted[static_cast<size_t>((n - 1) * 0.2)];
    const double peak = sorted[static_cast<size_t>((n - 1) * 0.95)];
    if (peak <= kSilentPeak) return {};
    // A noise floor of 0.001 and a peak of 0.2 give 0.03085; the minimum takes over in very quiet
    // files.
    const double threshold = std::max(noiseFloor + (peak - noiseFloor) * 0.15, kMinimumThreshold);

    std::vector<Run> runs;
    bool isOpen = false;
    double openedAt = 0.0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool loud = levels[i] >= threshold;
        if (loud && !isOpen) {
            isOpen = true;
            openedAt = windowSeconds * double(i);
        } else if (!loud && isOpen) {
            runs.push_back({openedAt, windowSeconds * double(i)});
            isOpen = false;
        }
    }
    // Loudness lasting to the final window has no quiet window to close it, and that window may
    // reach past the duration.
    if (isOpen)
        runs.push_back({openedAt, std::min(windowSeconds * double(levels.size()), totalDuration)});
    if (runs.empty()) return {};

    std::vector<Run> merged;
    for (const Run& run : runs) {
        const Run padded{std::max(run.start - padding, 0.0),
                         std::min(run.end + padding, totalDuration)};
        // Gaps are measured after padding: with 0.6 s of padding and a 2.5 s merge gap, runs up to
        // 3.7 s apart join.
        if (!merged.empty() && padded.start - merged.back().end <= mergeGap)
            merged.back().end = std::max(merged.back().end, padded.end);
        else
            merged.push_back(padded);
    }

    std::vector<SpeechChunk> chunks;
    for (const Run& run : merged) {
        double start = run.start;
        if (run.end - start < minimumChunk) continue;
        // maximumChunk must be above zero, or start would never advance.
        while (run.end - start > maximumChunk) {
            chunks.push_back({start, start + maximumChunk});
            start += maximumChunk;
        }
        if (run.end - start > kShortestRemainder) chunks.push_back({start, run.end});
    }
    return chunks;
}

std::vector<core::TranscriptSegment> mergeSegmentTranscripts(
    const std::vector<core::TranscriptSegment>& gathered,
    const std::vector<core::TranscriptSegment>& next, double boundary) {
    auto byStart = [](const auto& a, const auto& b) { return a.startTime < b.startTime; };
    if (gathered.empty()) {
        auto sorted = next;
        std::stable_sort(sorted.begin(), sorted.end(), byStart);
        return sorted;
    }
    if (next.empty()) return gathered;
    // One millisecond of slack lets a segment starting at the boundary count as the next one's
    // despite rounding.
    const double cutoff = boundary - 0.001;
    std::vector<core::TranscriptSegment> merged;
    for (const auto& segment : gathered)
        if (segment.startTime < cutoff) merged.push_back(segment);
    for (const auto& segment : next) {
        if (segment.startTime < cutoff) continue;
        if (!merged.empty()) {
            const auto& last = merged.back();
            // Compares with the segment appended last, before sorting, so the order within next
            // matters.
            if (std::abs(last.startTime - segment.startTime) < 0.05 &&
                std::abs(last.endTime - segment.endTime) < 0.05)
                continue;
        }
        merged.push_back(segment);
    }
    std::stable_sort(merged.begin(), merged.end(), byStart);
    return merged;
}

}  // namespace vantorel::transcription::SpeechActivityDetector
