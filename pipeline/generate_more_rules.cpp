#include "pipeline/generate_more_rules.h"

#include "language/clip_titles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

std::vector<TimeRange> clipRanges(const std::vector<core::Clip>& clips) {
    std::vector<TimeRange> ranges;
    ranges.reserve(clips.size());
    for (const core::Clip& clip : clips) ranges.emplace_back(clip.startTime, clip.endTime);
    return ranges;
}

std::vector<TimeRange> findUncoveredGaps(const std::vector<TimeRange>& ranges, double duration,
                                         double minimumGap) {
    std::vector<TimeRange> gaps;
    if (!(duration > minimumGap)) return gaps;
    std::vector<TimeRange> kept;
    for (const auto& [start, end] : ranges) {
        const double low = std::max(std::min(start, end), 0.0);
        const double high = std::min(std::max(start, end), duration);
        if (high - low > kShortestBoundingClip) kept.emplace_back(low, high);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TimeRange& a, const TimeRange& b) { return a.first < b.first; });
    double cursor = 0.0;
    for (const auto& [low, high] : kept) {
        if (cursor < low && low - cursor >= minimumGap) gaps.emplace_back(cursor, low);
        cursor = std::max(cursor, high);
    }
    if (duration - cursor >= minimumGap) gaps.emplace_back(cursor, duration);
    return gaps;
}

double windowLength(const std::vector<TimeRange>& gaps) {
    double longest = 0.0;
    for (const auto& [start, end] : gaps) longest = std::max(longest, end - start);
    return std::min(std::max(longest, kMinWindowLength), kMaxWindowLength);
}

int windowCap(const std::vector<TimeRange>& gaps) {
    return std::min(int(gaps.size()), kMaxWindows);
}

int scanRotation(int clipCount) {
    return clipCount / 3 + 1;
}

std::vector<core::ScoredTimeRange> fallbackWindows(const std::vector<TimeRange>& gaps, int cap,
                                                   double length) {
    std::vector<core::ScoredTimeRange> windows;
    for (int i = 0; i < cap && i < int(gaps.size()); ++i) {
        core::ScoredTimeRange window;
        window.startTime = gaps[size_t(i)].first;
        window.endTime = std::min(gaps[size_t(i)].second, gaps[size_t(i)].first + length);
        window.visualScore = 0.5;
        window.audioScore = 0.5;
        windows.push_back(window);
    }
    return windows;
}

bool overlapsStrictly(double aStart, double aEnd, double bStart, double bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

std::vector<core::ClipResult> resultsOutside(const std::vector<core::ClipResult>& results,
                                             const std::vector<TimeRange>& ranges) {
    std::vector<core::ClipResult> kept;
    for (const core::ClipResult& result : results) {
        const bool overlaps = std::any_of(ranges.begin(), ranges.end(), [&](const TimeRange& r) {
            return overlapsStrictly(result.startTime, result.endTime, r.first, r.second);
        });
        if (!overlaps) kept.push_back(result);
    }
    return kept;
}

core::Clip clipFromResult(const core::ClipResult& result, const QUuid& projectId,
                          const QDateTime& createdAt, const QSet<QString>& takenTitleKeys) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = projectId;
    clip.title = result.title;
    if (!takenTitleKeys.isEmpty() || result.title.trimmed().isEmpty()) {
        QStringList candidates;
        if (!result.title.trimmed().isEmpty()) candidates << result.title;
        candidates << language::ClipTitles::offlineCandidates(result.transcriptText, std::nullopt,
                                                              0);
        const QString unique =
            language::ClipTitles::uniqueTitle(candidates, result.transcriptText, takenTitleKeys);
        if (!unique.isEmpty()) clip.title = unique;
    }
    clip.viralityScore = result.score;
    clip.category = result.category;
    clip.hookText = result.hookText;
    clip.aiReason = result.reason;
    clip.startTime = result.startTime;
    clip.endTime = result.endTime;
    clip.suggestedHashtags =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(result.suggestedHashtags))
                              .toJson(QJsonDocument::Compact));
    clip.rationaleJSON = result.rationaleJSON;
    clip.createdAt = createdAt;
    return clip;
}

QString savingStatus(int count) {
    if (count <= 0) return QStringLiteral("Finishing…");
    return QStringLiteral("Saving %1 new clip%2…")
        .arg(count)
        .arg(count > 1 ? QStringLiteral("s") : QString());
}

QString addedBanner(int count) {
    return QStringLiteral("Added %1 new clip%2.")
        .arg(count)
        .arg(count > 1 ? QStringLiteral("s") : QString());
}

double scanProgress(double fraction) {
    return 0.08 + 0.37 * std::min(fraction, 1.0);
}

double scoringProgress(double fraction) {
    return 0.58 + 0.34 * std::min(fraction, 1.0);
}

}  // namespace vantorel::pipeline
