#pragma once

#include "core/scored_moment.h"
#include "core/transcript_segment.h"
#include "montage/montage_plan.h"

#include <optional>
#include <vector>

// The rules that turn a project's scored moments (and, for speech, its
// transcript) into candidate beats, and arrange beats for one template and a
// target length. Pure functions.
namespace vantorel::montage {

// How segments made from beats get their transitions.
enum class SegmentTransitionStyle { allHardCuts, fadeBookends, byMotion };

struct ScoredBeat {
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    double viralityScore = 0.0;
    std::optional<QString> activityLabel;
    double motionScore = 0.0;

    double duration() const { return sourceEnd - sourceStart; }
    bool operator==(const ScoredBeat&) const = default;
};

struct TemplateSpec {
    double minBeatDuration = 5.0;
    double maxBeatDuration = 10.0;
    int maxSameLabelRun = 2;
    bool hookFirst = true;
    bool payoffLast = false;
    bool chronological = false;
    SegmentTransitionStyle transitionStyle = SegmentTransitionStyle::allHardCuts;
};

namespace NarrativeTemplates {

TemplateSpec templateSpec(NarrativeTemplate narrativeTemplate);

// One moment as beats: whole when it fits `maxBeatDuration`, else half-
// overlapping windows of that length (those at the moment's edges score 0.1
// more, capped at 1).
std::vector<ScoredBeat> windowBeats(const core::ScoredMoment& moment, double maxBeatDuration);

// Speech-rich transcripts give one beat per sentence-group segment overlapping
// a moment; otherwise the moments' windows.
std::vector<ScoredBeat> extractBeats(const std::vector<core::ScoredMoment>& moments,
                                     const std::optional<core::TranscriptSegments>& transcript,
                                     double maxBeatDuration);

// Play order: hook, beats filled up to 1.15 × target, payoff.
std::vector<ScoredBeat> arrangeBeats(std::vector<ScoredBeat> beats, double targetDuration,
                                     const TemplateSpec& spec);

// The order of the beats between hook and payoff of a chronological template:
// beats closer than 5 s in source time form one cluster, best score first;
// clusters follow source time. A strict weak ordering (beats are sorted with
// it), unlike a pairwise "close means by score" rule, which is not transitive.
// Returns the beats in that order; equal beats keep their input order.
std::vector<ScoredBeat> chronologicalOrder(std::vector<ScoredBeat> beats);

// The comparator behind chronologicalOrder, given each beat's cluster index.
struct ChronologicalLess {
    bool operator()(const std::pair<int, ScoredBeat>& a, const std::pair<int, ScoredBeat>& b) const;
};

}  // namespace NarrativeTemplates
}  // namespace vantorel::montage
