#pragma once

#include "core/scored_time_range.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <utility>
#include <vector>

namespace vantorel::analysis {

using TimeSpan = std::pair<double, double>;

// The offline highlight finder: per-second loudness of the sound and
// attention saliency of the picture (made by ContentScanService), turned into
// non-overlapping windows.
//
// The per-second lists of a scan are kept under the caller's key (a run's
// own), so two analyses running at once never read or overwrite each other's
// scores. Safe to call from any thread.
class HeuristicScannerService {
public:
    static HeuristicScannerService& shared();

    // Per-second RMS of samples at `sampleRate`; the partial last second is dropped.
    static std::vector<double> rmsPerSecond(const std::vector<float>& samples, int sampleRate);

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
    // Keeps a scan's lists (one loudness and one saliency value a second)
    // under the key, replacing what the key held.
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
