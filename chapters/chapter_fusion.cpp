/*
 * Turns three kinds of cue into one list of boundaries: fuseCandidates drops cues outside the
 * video, joins spoken seeds to nearby on-screen titles and puts an opener in front,
 * mergeCandidates enforces the spacing, and limitCandidates cuts the list towards the target
 * count. The opener must go in before merging, because there it swallows whatever follows too
 * closely. Priorities settle conflicts between close neighbours, except that an on-screen title
 * beats a spoken or topic cue whatever the numbers. No state is kept between calls.
 */
#include "chapters/chapter_fusion.h"

#include "chapters/chapter_titles.h"
#include "core/text_units.h"

#include <algorithm>
#include <cmath>

using vantorel::chapters::ChapterExportService::kOpeningTolerance;

namespace vantorel::chapters::ChapterGenerationService {
namespace {

// With a spacing of 10 s this accepts a gap of 9.95 s, the same limit as kMinimumGap in the export
// rules.
constexpr double kTolerance = 0.05;
constexpr double kJoinDistance = 4.0;
constexpr int kShortLabel = 11;
constexpr double kOpenerTitleWindow = 3.0;
constexpr double kFusionSpacing = 10.0;

int length(const QString& text) {
    return core::text::characterCount(text);
}

// An on-screen label short enough to take a longer spoken seed after it.
bool absorbs(const QString& label, const QString& seed) {
    // "Step 3" (6 characters) takes "Sanding the edges" (17) after it; "PAINTING" (8) does not
    // take "talk" (4).
    return length(label) <= kShortLabel && length(label) < length(seed);
}

bool isSpokenOrTopic(ChapterSource s) {
    return s == ChapterSource::speech || s == ChapterSource::semantic;
}

}  // namespace

int targetCount(double duration) {
    // 420 s gives 3.5, rounded to 4; 90 s gives 1, raised to 3; from 2340 s (19.5) on the result
    // stays at 20.
    int target = int(std::round(duration / 120.0));
    if (target < 4) target = 3;
    return std::min(target, 20);
}

Candidates sortCandidatesByTime(Candidates candidates) {
    // The sort is stable, so candidates at the same time keep their input order: the opener that
    // fuseCandidates puts first stays ahead of a title at 0.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    return candidates;
}

Candidates sortCandidatesByPriority(Candidates candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.timestamp < b.timestamp;
    });
    return candidates;
}

QString openerTitle(const Candidates& candidates) {
    for (const auto& c : candidates)
        if (c.source == ChapterSource::overlay && c.timestamp < kOpenerTitleWindow)
            return c.titleSeed;
    return QStringLiteral("Intro");
}

Candidates mergeCandidates(const Candidates& candidates, double spacing) {
    Candidates result;
    // A kept entry retains the time of the earliest one in its cluster, even when a later one
    // takes its place, so its distance to the entry before it stays valid.
    for (const auto& c : sortCandidatesByTime(candidates)) {
        if (result.empty() || c.timestamp - result.back().timestamp >= spacing - kTolerance) {
            result.push_back(c);
            continue;
        }
        auto& last = result.back();
        // A title at 2 s is dropped here, but openerTitle has already given its text to the
        // opener.
        if (last.source == ChapterSource::opener) continue;
        if (last.priority < c.priority) {
            if (last.source == ChapterSource::overlay && c.source != ChapterSource::overlay) {
                if (absorbs(last.titleSeed, c.titleSeed))
                    last.titleSeed = combineLabelAndSeed(last.titleSeed, c.titleSeed);
            } else {
                const double time = last.timestamp;
                last = c;
                last.timestamp = time;
            }
        } else if (c.source == ChapterSource::overlay && last.source != ChapterSource::overlay) {
            // Reached when the title's priority is equal or lower: it still replaces the entry
            // from another source, at that entry's earlier time.
            const double time = last.timestamp;
            last = c;
            last.timestamp = time;
        }
    }
    if (!result.empty() && result.front().timestamp <= kOpeningTolerance) {
        // Only time and source change; the seed and the priority stay those of the entry that was
        // there.
        result.front().timestamp = 0.0;
        result.front().source = ChapterSource::opener;
    } else {
        result.insert(result.begin(),
                      {0.0, QStringLiteral("Intro"), ChapterSource::opener, kOpenerPriority});
    }
    return result;
}

Candidates limitCandidates(const Candidates& candidates, int target) {
    // A target of 3 allows 5 entries, while a target of 20 still allows 20.
    const int maximum = std::clamp(target + 2, 3, 20);
    if (int(candidates.size()) <= maximum) return candidates;

    Candidates kept;
    const auto opener = std::find_if(candidates.begin(), candidates.end(), [](const auto& c) {
        return c.source == ChapterSource::opener || c.timestamp <= kOpeningTolerance;
    });
    if (opener != candidates.end()) kept.push_back(*opener);
    for (const auto& c : candidates)
        if (c.source == ChapterSource::overlay) kept.push_back(c);

    Candidates rest;
    for (const auto& c : candidates)
        if ((isSpokenOrTopic(c.source) || c.source == ChapterSource::merged) &&
            c.timestamp > kOpeningTolerance)
            rest.push_back(c);
    // The strongest come first, so the places left by the opener and the titles go to the best
    // cues. One less than 10 s from a kept entry is skipped, so that it does not use up a place
    // and then get merged away.
    for (const auto& c : sortCandidatesByPriority(rest)) {
        if (int(kept.size()) >= maximum) break;
        const bool clear = std::none_of(kept.begin(), kept.end(), [&](const auto& k) {
            return std::abs(k.timestamp - c.timestamp) < kFusionSpacing;
        });
        if (clear) kept.push_back(c);
    }

    Candidates result = sortCandidatesByTime(mergeCandidates(kept, kFusionSpacing));
    while (int(result.size()) > maximum) {
        int weakest = -1;
        // Index 0 is left out because mergeCandidates makes it the opener. When nothing but titles
        // remains, no entry qualifies and the list stays over the maximum.
        for (int i = 1; i < int(result.size()); ++i) {
            if (!isSpokenOrTopic(result[std::size_t(i)].source)) continue;
            if (weakest < 0 ||
                result[std::size_t(i)].priority < result[std::size_t(weakest)].priority)
                weakest = i;
        }
        if (weakest < 0) break;
        result.erase(result.begin() + weakest);
        result = mergeCandidates(result, kFusionSpacing);
    }
    return sortCandidatesByTime(result);
}

Candidates fuseCandidates(const std::vector<ChapterOverlayCue>& overlayCues,
                          const std::vector<ChapterSpeechCue>& speechCues,
                          const std::vector<ChapterSpeechCue>& topicCues, double duration) {
    Candidates candidates;
    for (const auto& cue : overlayCues)
        if (cue.timestamp >= 0 && cue.timestamp < duration)
            candidates.push_back(
                {cue.timestamp, cue.rawText, ChapterSource::overlay, kOverlayPriority});

    for (const auto& cue : speechCues) {
        // Topic shifts come in through topicCues, with the lowest priority.
        if (cue.kind == ChapterSpeechCue::Kind::semantic) continue;
        if (!(cue.timestamp >= 0 && cue.timestamp < duration)) continue;
        const ChapterOverlayCue* nearest = nullptr;
        for (const auto& o : overlayCues)
            if (!nearest || std::abs(o.timestamp - cue.timestamp) <
                                std::abs(nearest->timestamp - cue.timestamp))
                nearest = &o;
        // Within 4 s of a title a spoken cue does not become a boundary; at most it lends its
        // seed. Speech at 62 s near "Step 3" at 61 s gives "Step 3: Sanding the edges"; at 66 s it
        // is added and left to merging.
        if (nearest && std::abs(nearest->timestamp - cue.timestamp) <= kJoinDistance) {
            const auto target =
                std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) {
                    return c.source == ChapterSource::overlay &&
                           std::abs(c.timestamp - nearest->timestamp) <= kTolerance;
                });
            if (target != candidates.end() && absorbs(target->titleSeed, cue.titleSeed))
                target->titleSeed = combineLabelAndSeed(target->titleSeed, cue.titleSeed);
            continue;
        }
        candidates.push_back(
            {cue.timestamp, cue.titleSeed.isEmpty() ? cue.markerText : cue.titleSeed,
             ChapterSource::speech,
             cue.kind == ChapterSpeechCue::Kind::numberedStep ? kNumberedStepPriority
                                                              : kDiscoursePriority});
    }

    for (const auto& cue : topicCues)
        if (cue.timestamp >= 0 && cue.timestamp < duration)
            candidates.push_back(
                {cue.timestamp, cue.titleSeed, ChapterSource::semantic, kTopicPriority});

    candidates.insert(candidates.begin(),
                      {0.0, openerTitle(candidates), ChapterSource::opener, kOpenerPriority});
    return limitCandidates(mergeCandidates(candidates, kFusionSpacing), targetCount(duration));
}

}  // namespace vantorel::chapters::ChapterGenerationService
