#pragma once

#include "core/clip.h"
#include "core/scored_time_range.h"
#include "core/scoring_types.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// The rules of a Generate More run that need no store, model or thread: the
// uncovered stretches between a project's clips, the windows scanned in them,
// the results kept, the new clip rows, and the texts and progress of the run.
namespace vantorel::pipeline {

using TimeRange = std::pair<double, double>;

inline constexpr double kMinimumGap = 12.0;
inline constexpr double kShortestBoundingClip = 0.05;
inline constexpr int kMaxWindows = 5;
inline constexpr double kMinWindowLength = 12.0;
inline constexpr double kMaxWindowLength = 45.0;

std::vector<TimeRange> clipRanges(const std::vector<core::Clip>& clips);

// Uncovered stretches of at least `minimumGap` seconds between the clip
// ranges (each clamped into the video; ranges of 0.05 s or less are ignored).
std::vector<TimeRange> findUncoveredGaps(const std::vector<TimeRange>& ranges, double duration,
                                         double minimumGap = kMinimumGap);

// The longest gap held between 12 and 45 seconds.
double windowLength(const std::vector<TimeRange>& gaps);
// The number of gaps, at most 5.
int windowCap(const std::vector<TimeRange>& gaps);
// Clip count / 3 + 1.
int scanRotation(int clipCount);
// Windows at the start of the first `cap` gaps, each at most `length` long, scored 0.5/0.5.
std::vector<core::ScoredTimeRange> fallbackWindows(const std::vector<TimeRange>& gaps, int cap,
                                                   double length);

// Touching ranges do not overlap.
bool overlapsStrictly(double aStart, double aEnd, double bStart, double bEnd);
// The results that overlap none of the ranges, in order.
std::vector<core::ClipResult> resultsOutside(const std::vector<core::ClipResult>& results,
                                             const std::vector<TimeRange>& ranges);

// A new clip of a project from one scored result, titled with the scorer's
// title unless its key is among `takenTitleKeys` (the project's other clips),
// then with another title of the result's words.
core::Clip clipFromResult(const core::ClipResult& result, const QUuid& projectId,
                          const QDateTime& createdAt, const QSet<QString>& takenTitleKeys = {});

// Progress texts of a run.
QString savingStatus(int count);  // "Saving 2 new clips…", "Finishing…" for 0
QString addedBanner(int count);   // "Added 1 new clip."
// 0.08 + 0.37 × min(p, 1) and 0.58 + 0.34 × min(p, 1).
double scanProgress(double fraction);
double scoringProgress(double fraction);

namespace GenerateMoreText {
inline const QString finding = QStringLiteral("Finding uncovered moments…");
inline const QString scanning = QStringLiteral("Scanning video for new moments…");
inline const QString loadingTranscript = QStringLiteral("Loading transcript…");
inline const QString summarizing = QStringLiteral("Summarizing video topic…");
inline const QString scoring = QStringLiteral("Scoring new clip ideas…");
inline const QString noGaps =
    QStringLiteral("No uncovered moments left — existing clips already cover this video.");
inline const QString failed = QStringLiteral("Generate More failed — try Re-Analyze.");
inline const QString noneFound = QStringLiteral("No new clips found in the remaining gaps.");
}  // namespace GenerateMoreText

}  // namespace vantorel::pipeline
