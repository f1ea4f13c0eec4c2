#pragma once

#include "core/clip.h"
#include "core/scored_moment.h"
#include "core/scored_time_range.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"
#include "pipeline/generate_more_rules.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The rules of the clip grid that need no widget, store or thread: filtering
// and sorting, the reload decision, the derived moment pool, the search for
// uncovered stretches and the texts of a Generate More run.
namespace vantorel::clips {

enum class SortOrder { viralityScore, duration, dateCreated };

// "Score ↓", "Duration", "Date Created".
QString rawValue(SortOrder order);
std::optional<SortOrder> sortOrderFromRaw(const QString& text);
const std::vector<SortOrder>& allSortOrders();

// Category filter (empty set: all), then a lower-cased substring search on
// title or hook text (not trimmed), then a stable sort by `order`.
std::vector<core::Clip> applyFilters(const std::vector<core::Clip>& clips,
                                     const QSet<core::ClipCategory>& categories,
                                     const QString& searchText, SortOrder order);

// The answer to a reload: replace the list, patch titles in place, or nothing.
struct ReloadMerge {
    enum class Kind { replace, patched, unchanged };
    Kind kind = Kind::unchanged;
    std::vector<core::Clip> clips;  // the list to publish for replace and patched
};
// Replace when the id sets differ or any clip differs in more than its title;
// otherwise put the fetched clips into the current positions.
ReloadMerge mergeReloadedClips(const std::vector<core::Clip>& current,
                               const std::vector<core::Clip>& fetched);

// One pool moment per clip: score/100, the category as activity label,
// motion 0.5, nothing else.
std::vector<core::ScoredMoment> momentsFromClips(const std::vector<core::Clip>& clips);

// ---- Generate More (the rules live with the run, in pipeline) ----------------

using pipeline::addedBanner;
using pipeline::clipRanges;
using pipeline::findUncoveredGaps;
namespace GenerateMoreText = pipeline::GenerateMoreText;

// ---- Titles -------------------------------------------------------------------

// The transcript text under a clip when longer than 8 characters, else its
// trimmed hook text.
QString clipTranscriptText(const core::Clip& clip, const core::TranscriptSegments& transcript);

}  // namespace vantorel::clips
