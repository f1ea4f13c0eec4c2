#pragma once

#include "core/cancellation.h"
#include "platform/feature_print.h"
#include "platform/vision_service.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/reframing_service.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::treatments {

// Scene-aware framing: divides a clip's range into shots where the picture
// cuts, the main face changes or the subject moves, and gives each shot a
// crop of the output's shape centred on its subject. Keeps no state: two
// analyses may run at once on different threads.
class TimelineReframeService {
public:
    // Feature-print distance between neighbouring samples above which they lie
    // on either side of a cut. Measured on generated scenes with our print:
    // half a second of a face gliding across a wall stays below 0.2, a cut
    // between two scenes or two wall colours gives 0.35 and more.
    static constexpr double shotBoundaryThreshold = 0.3;
    // Distance between the main faces (centres) of neighbouring samples from
    // which the framed face has changed; a speaker change in a two-shot moves
    // the main face by about half the width.
    static constexpr double faceChangeDistance = 0.18;
    // Distance between subject points from which the subject has moved.
    static constexpr double subjectMotionDistance = 0.22;
    static constexpr double minSegmentDuration = 0.8;  // seconds
    static constexpr double samplingFPS = 2.0;
    // Boundaries closer than this to the last kept one are dropped (a hard cut
    // replaces it instead).
    static constexpr double boundaryMergeGap = 0.4;
    static constexpr int minSamples = 3;
    static constexpr int maxSamples = 180;
    static constexpr int maxCropFrames = 5;
    // Every range is at least this long.
    static constexpr double minRangeLength = 0.5;

    struct AnalysisRequest {
        QString videoPath;
        double startTime = 0.0;  // seconds on the source
        double endTime = 0.0;
        double targetWidth = 9.0;  // only the ratio counts
        double targetHeight = 16.0;
        double sourceAspect = 16.0 / 9.0;  // width over height of the source picture
        std::vector<ReframeTimelineSegment> preserveLocked;
    };

    // One sampled frame: the planned time, its print, all faces (top-left
    // origin) and the subject point, each absent when not found.
    struct FrameSample {
        double time = 0.0;
        std::optional<platform::FeaturePrint> featurePrint;
        std::vector<platform::NormalizedRect> faces;
        std::optional<FocusPoint> subject;
    };

    struct Boundary {
        double time = 0.0;
        ReframeSegmentTrigger trigger = ReframeSegmentTrigger::clipStart;
        bool operator==(const Boundary&) const = default;
    };

    struct Range {
        double start = 0.0;
        double end = 0.0;
        ReframeSegmentTrigger trigger = ReframeSegmentTrigger::clipStart;
        bool operator==(const Range&) const = default;
    };

    // Measures the crop of one range.
    using RangeCrop = std::function<core::CropRect(const Range&)>;

    static TimelineReframeService& shared();

    // The shots of the request's range, ordered by start; always at least one
    // (a centred shot when no frame could be read). Frames and detectors that
    // fail are skipped (logged). Throws core::CancelledError only.
    std::vector<ReframeTimelineSegment> analyze(
        const AnalysisRequest& request,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // ---- The steps, plain so they can be checked with given samples ----

    // The subject of a frame whose faces are already known: the centre of the
    // primary (first found) face, else of the body, else the salient point;
    // nothing when none is found or a detector fails.
    static std::optional<FocusPoint> subjectOf(const platform::ImageFrame& frame,
                                               const std::vector<platform::NormalizedRect>& faces);

    // max(end, start + 0.5).
    static double effectiveEnd(const AnalysisRequest& request);
    // N = ⌈2 × D⌉ kept to 3 ... 180 times from start to the effective end inclusive.
    static std::vector<double> sampleTimes(const AnalysisRequest& request);
    // M = ⌈max(L, 0.1)⌉ kept to 1 ... 5 times inside [from, end]: the middles
    // of M equal parts.
    static std::vector<double> cropFrameTimes(double from, double end);

    // The opening boundary, then at most one per later sample, each against
    // the sample before it: a hard cut, else a face change, else subject motion.
    static std::vector<Boundary> detectBoundaries(const std::vector<FrameSample>& samples,
                                                  double startTime);
    // Drops boundaries closer than boundaryMergeGap to the last kept one; a
    // hard cut takes that boundary's place instead, the opening's too (the
    // instants before such a cut then belong to no shot).
    static std::vector<Boundary> mergeCloseBoundaries(const std::vector<Boundary>& boundaries);
    // Each boundary opens a range up to the next one (the last up to `end`);
    // ranges under 0.05 s are dropped; none left gives one opening range.
    static std::vector<Range> rangesFrom(const std::vector<Boundary>& boundaries, double startTime,
                                         double end);
    // Joins pieces shorter than minSegmentDuration into the piece before them
    // (or the next piece into a short one); the last ends at least at `end`.
    static std::vector<Range> mergeShortRanges(const std::vector<Range>& ranges, double end);
    // The crop of the target ratio around the mean of the points (the centre
    // for none); the full frame when the ratios are within 0.01.
    static core::CropRect cropForPoints(const std::vector<FocusPoint>& points, double targetRatio,
                                        double sourceAspect);
    // New segments take the crop of a locked segment that overlaps them by more
    // than a quarter of the shorter of the two, with its id, and become locked.
    static std::vector<ReframeTimelineSegment> preserveLockedSegments(
        std::vector<ReframeTimelineSegment> segments,
        const std::vector<ReframeTimelineSegment>& preserveLocked);

    // The whole segmentation over given samples (step 3 onwards).
    static std::vector<ReframeTimelineSegment> segment(const AnalysisRequest& request,
                                                       const std::vector<FrameSample>& samples,
                                                       const RangeCrop& rangeCrop);
};

}  // namespace vantorel::treatments
