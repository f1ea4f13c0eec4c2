#pragma once

#include "analysis/media_pipes.h"
#include "core/cancellation.h"
#include "core/progress.h"
#include "core/scored_time_range.h"
#include "platform/image_frame.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <utility>
#include <vector>

namespace vantorel::analysis {

using TimeSpan = std::pair<double, double>;

// The offline highlight finder: per-second loudness of the sound and
// attention saliency of the picture, turned into non-overlapping windows.
//
// The per-second lists of a scan are returned with its result and kept under
// the caller's key (a project id), so two analyses running at once never
// read or overwrite each other's scores. Safe to call from any thread.
class HeuristicScannerService {
public:
    struct Result {
        std::vector<core::ScoredTimeRange> ranges;
        std::vector<double> audioScores;   // one per second of the video
        std::vector<double> visualScores;  // one per second of the video
    };

    static HeuristicScannerService& shared();

    // The whole scan. Sound and picture are scanned at once; the progress goes
    // to the picture scan (0 ... 0.5). Throws AnalysisError when the file
    // cannot be read, CancelledError when cancelled; the kept lists then stay
    // as they were. A duration of 0 or less gives an empty result.
    Result findHighlights(const QString& path, int maxRanges, double windowDuration,
                          const std::vector<TimeSpan>& excludedRanges, int variationSeed,
                          const core::ProgressCallback& progress = {},
                          const core::CancellationToken& token = core::CancellationToken::none(),
                          const QString& key = {});

    // Loudness: RMS of each complete second of 22050 Hz mono sound,
    // normalised by the maximum. Zeros (duration truncated) without sound.
    static std::vector<double> scanAudioEnergy(const QString& path, const MediaInfo& info,
                                               const core::CancellationToken& token);
    // Per-second RMS of samples at `sampleRate`; the partial last second is dropped.
    static std::vector<double> rmsPerSecond(const std::vector<float>& samples, int sampleRate);

    // Saliency of frames at 0, 2, 4 ... s, each held for two seconds,
    // normalised by the maximum; ceil(duration) entries.
    static std::vector<double> scanVisualSaliency(const QString& path, const MediaInfo& info,
                                                  const core::ProgressCallback& progress,
                                                  const core::CancellationToken& token);
    // Spreads (time, score) records over a list of `length` seconds, two
    // seconds each, later records overwriting earlier ones.
    static std::vector<double> spreadFrameScores(
        const std::vector<std::pair<double, double>>& records, std::size_t length);

    // Saliency of one frame: min(1, 2 × summed salient box area); 0 for a
    // frame the vision layer cannot analyse.
    static double calculateSaliency(const platform::ImageFrame& frame);

    // Window search over the two per-second lists. The list of the video's
    // seconds is the visual one: a shorter audio list is padded with zeros
    // (sound that stops early must not cut the windows off).
    static std::vector<core::ScoredTimeRange> findHighlightWindows(
        std::vector<double> audioScores, std::vector<double> visualScores, int maxRanges,
        const std::vector<TimeSpan>& excludedRanges, int variationSeed, double duration,
        double windowDuration);

    // Mean of the kept list over [from, to] (the second holding `to` counts);
    // 0.5 when nothing was kept under the key or the span is empty.
    double averageAudioScore(double from, double to, const QString& key = {}) const;
    double averageVisualScore(double from, double to, const QString& key = {}) const;
    static double averageOf(const std::vector<double>& scores, double from, double to);

    // Kept lists of a key (empty when none).
    std::pair<std::vector<double>, std::vector<double>> cachedScores(const QString& key = {}) const;
    // Keeps lists made by another scan of the same kind (one loudness and one
    // saliency value a second) under the key, as findHighlights does.
    void keepScores(const QString& key, std::vector<double> audio, std::vector<double> visual);
    void forget(const QString& key);

private:
    struct Kept {
        std::vector<double> audio;
        std::vector<double> visual;
    };
    mutable std::mutex mutex_;
    QHash<QString, Kept> kept_;
};

// Shared with the unified scanner: rotates the ranked list by the variation
// seed and walks it, choosing non-overlapping windows (see findHighlightWindows).
bool spansOverlap(double aStart, double aEnd, double bStart, double bEnd);

}  // namespace vantorel::analysis
