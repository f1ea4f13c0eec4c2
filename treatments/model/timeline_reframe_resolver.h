#pragma once

#include "core/clip_framing.h"

#include <optional>
#include <vector>

namespace vantorel::treatments {

// The shots of the scene-aware reframe timeline are core records (they are
// stored inside ClipReframeData); treatments works with them under this name.
using ReframeTimelineSegment = core::ReframeTimelineSegment;
using ReframeSegmentTrigger = core::ReframeSegmentTrigger;
using ReframeTransitionStyle = core::ReframeTransitionStyle;

// Turns a reframe timeline into what the players and the render use. Pure
// functions of their arguments: none fails, none changes the caller's list,
// and any shot list is accepted (unordered, overlapping, outside the clip).
struct TimelineReframeResolver {
    // One constant-crop span of a render: seconds on the render input's time
    // line (which begins at the clip start) and the crop, normalised 0...1.
    struct ExportWindow {
        double start = 0.0;
        double end = 0.0;
        core::CropRect crop;
        bool operator==(const ExportWindow&) const = default;
    };

    // Eased entries last between these; shorter (or not a number) counts as
    // the shortest, longer as the longest.
    static constexpr double kMinEase = 0.2;
    static constexpr double kMaxEase = 0.35;
    // Shots and windows this short (seconds) are left out.
    static constexpr double kMinSpan = 0.02;
    // Crops closer than this in every component render as one window.
    static constexpr double kMergeTolerance = 0.002;

    static double clampEase(double seconds);
    // p clamped to 0...1, then p² (3 − 2p).
    static double smoothstep(double progress);
    // previous + (current − previous) × weight, component by component.
    static core::CropRect blend(const core::CropRect& previous, const core::CropRect& current,
                                double weight);

    // A copy sorted by start time; shots with equal starts keep their order.
    static std::vector<ReframeTimelineSegment> sortedSegments(
        const std::vector<ReframeTimelineSegment>& segments);

    // The shot under `time` (seconds on the source): the first with
    // start ≤ t < end, else the last with start ≤ t ≤ end, else none.
    static std::optional<ReframeTimelineSegment> segmentAt(
        const std::vector<ReframeTimelineSegment>& segments, double time);

    // The crop on screen at `time`: the shot under it (after the last shot its
    // crop holds, and in a gap the shot before it), blended in from the
    // previous shot over the ease duration when entered with an ease; the
    // default crop before every shot or without shots.
    static core::CropRect cropAt(const std::vector<ReframeTimelineSegment>& segments, double time,
                                 double easeDuration, const core::CropRect& defaultCrop);

    // The constant-crop windows a render of the clip [clipStart, clipEnd]
    // draws, in seconds from the clip start: never empty, ordered, and
    // contiguous from 0 to the clip's length (at least 0.1 s), so rendering
    // them back to back keeps every frame and the sound in step. An eased
    // entry becomes one window per frame at `frameRate` (at least 12).
    static std::vector<ExportWindow> exportWindows(
        const std::vector<ReframeTimelineSegment>& segments, double clipStart, double clipEnd,
        double easeDuration, const core::CropRect& defaultCrop, double frameRate);

    // Joins each window into the run before it while all four crop
    // components stay within kMergeTolerance of the run's first crop.
    static std::vector<ExportWindow> mergeWindows(const std::vector<ExportWindow>& windows);
};

using ExportWindows = std::vector<TimelineReframeResolver::ExportWindow>;

}  // namespace vantorel::treatments
