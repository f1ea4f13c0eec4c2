#pragma once

#include "core/cancellation.h"
#include "montage/montage_plan.h"
#include "montage/narrative_selector.h"
#include "montage/narrative_templates.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::brandkit {
struct BrandKit;
}

// The composing helpers of a montage analysis: beats to segments, the brand
// kit's transitions, source-audio pulses, and the song with its beat grid.
namespace vantorel::montage {

// The result of one analysis run.
struct MontageComposeOutcome {
    MontagePlan plan;
    std::optional<NarrativeSelectionResult> narrativeSelection;  // talking head only
};

namespace MontageComposer {

// One segment per beat with the style's transitions.
std::vector<MontageSegment> makeSegments(const std::vector<ScoredBeat>& beats,
                                         SegmentTransitionStyle style);

// The kit's automatic transition on every join, fading from and to black at
// the ends; the segments unchanged when the kit has automatic transitions off.
std::vector<MontageSegment> applyBrandAutoTransitions(std::vector<MontageSegment> segments,
                                                      const brandkit::BrandKit& kit);

// Loudness rises of 0.04 RMS or more between 0.1 s windows (0.05 s hop), at
// least 0.2 s apart; seconds.
std::vector<double> rmsTransients(const std::vector<float>& samples, int sampleRate);

// Beat lengths moved to whole pulses of the transients' mean spacing (never
// more than half a pulse or 1.5 × longer; shorter is not limited).
std::vector<ScoredBeat> snapDurationsToPulse(std::vector<ScoredBeat> beats,
                                             const std::vector<double>& transients);

// Copies the song to the temporary folder as "vantorel_beat_song_<UUID>.<ext>"
// ("m4a" without an extension); the song's own path when the copy fails.
QString copySongToTemp(const QString& songPath);

// Attaches the song: its copy becomes the soundtrack and its beat grid (with
// the music-or-speech judgement of `classify`, when given) goes onto the plan
// as information; every segment keeps its cut points. No song: the outcome
// unchanged. Never fails.
MontageComposeOutcome compose(
    MontageComposeOutcome outcome, const std::optional<QString>& songPath,
    const std::function<std::optional<bool>(const QString&)>& classify = {},
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace MontageComposer
}  // namespace vantorel::montage
