/*
 * Cuts a stretch of video into shots and gives each shot its own crop. analyze samples frames and
 * records a feature print, the faces and a subject point for each; segment compares neighbouring
 * samples to find boundaries, merges close ones, forms ranges and joins short ranges. It then asks
 * the rangeCrop callback for each remaining range's crop, which reads the video a second time, and
 * lastly carries locked shots over. The boundary and range steps expect samples in rising time
 * order.
 */
#include "treatments/timeline_reframe_service.h"

#include "treatments/reframe_frame_reader.h"
#include "treatments/reframe_logging.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

namespace {

using Segments = std::vector<ReframeTimelineSegment>;
using Trigger = ReframeSegmentTrigger;

// Ranges shorter than this are dropped before the merge of short pieces.
constexpr double kMinRange = 0.05;
// A locked shot carries over to the new shot it overlaps by more than this
// share of the shorter of the two.
constexpr double kLockedOverlap = 0.25;

// Works on normalised coordinates, so 0.1 across and 0.1 down weigh the same although they span
// different numbers of pixels in a frame that is not square.
double distance(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

// The face with the largest area; among equal areas the one found first.
const platform::NormalizedRect& mainFace(const std::vector<platform::NormalizedRect>& faces) {
    // The list must not be empty, since front() on an empty vector is undefined; detectBoundaries
    // checks both lists before calling.
    const platform::NormalizedRect* best = &faces.front();
    for (const auto& face : faces) {
        if (face.area() > best->area()) best = &face;
    }
    return *best;
}

double targetRatio(const TimelineReframeService::AnalysisRequest& request) {
    // A height of 0 gives the ratio 0, for which cropAround returns the full frame.
    return request.targetHeight != 0.0 ? request.targetWidth / request.targetHeight : 0.0;
}

// Both ends are included: three times over 4 s from 0 are 0, 2 and 4. A single time sits at the
// start, where the formula would divide by zero.
std::vector<double> spread(double from, double length, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(count == 1 ? from : from + length * i / (count - 1));
    return times;
}

}  // namespace

// Takes faces the caller has already found, so the frame is not searched for them again. The point
// follows the first reported face, whereas detectBoundaries compares the largest ones, so in a
// frame with several faces the two can refer to different people.
std::optional<FocusPoint> TimelineReframeService::subjectOf(
    const platform::ImageFrame& frame, const std::vector<platform::NormalizedRect>& faces) {
    if (const auto face = ReframingService::primaryFaceOf(faces))
        return FocusPoint{face->midX(), face->midY()};
    try {
        const ReframingService& service = ReframingService::shared();
        if (const auto body = service.detectBodyBounds(frame))
            return FocusPoint{body->midX(), body->midY()};
        return service.detectSalientPoint(frame);
    } catch (const platform::VisionError& error) {
        qCWarning(lcReframe) << "[SceneReframe] a frame could not be analysed:"
                             << error.userMessage();
        return std::nullopt;
    }
}

TimelineReframeService& TimelineReframeService::shared() {
    static TimelineReframeService instance;
    return instance;
}

double TimelineReframeService::effectiveEnd(const AnalysisRequest& request) {
    // sampleTimes and segment both take the end from here, so the sampled stretch and the last
    // shot agree even when the requested end lies at or before the start.
    return std::max(request.endTime, request.startTime + minRangeLength);
}

std::vector<double> TimelineReframeService::sampleTimes(const AnalysisRequest& request) {
    const double span = effectiveEnd(request) - request.startTime;
    const double wanted = std::ceil(samplingFPS * span);
    // The test comes before the conversion because a non-finite double has no int value. Such a
    // range gets the smallest number of samples, not the largest.
    const int n = std::isfinite(wanted)
                      ? int(std::clamp(wanted, double(minSamples), double(maxSamples)))
                      : minSamples;
    return spread(request.startTime, span, n);
}

std::vector<double> TimelineReframeService::cropFrameTimes(double from, double end) {
    // The floor of 0.1 serves the count only. The length has its own floor of 0, so a reversed
    // range puts its single frame on its start.
    const double wanted = std::ceil(std::max(end - from, 0.1));
    const int m = std::isfinite(wanted) ? int(std::clamp(wanted, 1.0, double(maxCropFrames))) : 1;
    // The middles of m equal parts: a frame at the range's very end would
    // show the next shot when the range ends at a cut.
    const double length = std::max(end - from, 0.0);
    std::vector<double> times;
    // A range from 10 to 13 gives the times 10.5, 11.5 and 12.5 when maxCropFrames allows three
    // frames.
    for (int i = 0; i < m; ++i) times.push_back(from + length * (i + 0.5) / m);
    return times;
}

std::vector<TimelineReframeService::Boundary> TimelineReframeService::detectBoundaries(
    const std::vector<FrameSample>& samples, double startTime) {
    // The start is entered as a boundary of its own, so the list is never empty and the first shot
    // has a trigger.
    std::vector<Boundary> boundaries{{startTime, Trigger::clipStart}};
    for (size_t i = 1; i < samples.size(); ++i) {
        const FrameSample& a = samples[i - 1];
        const FrameSample& b = samples[i];
        // A change is noticed only between two samples, so the boundary takes the time of the
        // later one, the first that shows the new picture.
        const auto add = [&](Trigger trigger) { boundaries.push_back({b.time, trigger}); };
        // The tests run in a fixed order and a pair of samples adds one boundary at most. A
        // missing feature print or distance skips only this test, and the pair goes on to the next
        // ones.
        if (a.featurePrint && b.featurePrint) {
            const auto d = platform::featurePrintDistance(*a.featurePrint, *b.featurePrint);
            // Narrowing both sides to float rounds the threshold like the distance, so a distance
            // equal to it is not a cut.
            if (d && float(*d) > float(shotBoundaryThreshold)) {
                add(Trigger::hardCut);
                continue;
            }
        }
        // Both samples need a face; one that appears or vanishes is left to the subject comparison
        // below.
        if (!a.faces.empty() && !b.faces.empty()) {
            const auto& fa = mainFace(a.faces);
            const auto& fb = mainFace(b.faces);
            if (distance(fa.midX(), fa.midY(), fb.midX(), fb.midY()) >= faceChangeDistance) {
                add(Trigger::faceChange);
                continue;
            }
        }
        // Also reached when the main faces moved less than faceChangeDistance, so a smaller shift
        // of the subject can still start a shot.
        if (a.subject && b.subject &&
            distance(a.subject->x, a.subject->y, b.subject->x, b.subject->y) >=
                subjectMotionDistance) {
            add(Trigger::subjectMotion);
        }
    }
    return boundaries;
}

std::vector<TimelineReframeService::Boundary> TimelineReframeService::mergeCloseBoundaries(
    const std::vector<Boundary>& boundaries) {
    std::vector<Boundary> kept;
    for (const Boundary& b : boundaries) {
        if (kept.empty()) {
            kept.push_back(b);
            continue;
        }
        Boundary& last = kept.back();
        // The gap is measured from the last kept boundary, not from the last one looked at, so a
        // run of closely spaced weak boundaries cannot push the next kept one ever further away.
        if (b.time - last.time >= boundaryMergeGap) {
            kept.push_back(b);
        } else if (b.trigger == Trigger::hardCut) {
            // A hard cut takes the place of the close boundary before it, time included, and later
            // gaps are measured from the cut. Weaker triggers within the gap are dropped.
            last = b;
        }
    }
    return kept;
}

std::vector<TimelineReframeService::Range> TimelineReframeService::rangesFrom(
    const std::vector<Boundary>& boundaries, double startTime, double end) {
    std::vector<Range> ranges;
    for (size_t i = 0; i < boundaries.size(); ++i) {
        const Boundary& b = boundaries[i];
        const double rangeEnd = i + 1 < boundaries.size() ? boundaries[i + 1].time : end;
        // The last of several samples lies on the end itself, so a boundary found there would give
        // a range of no length.
        if (rangeEnd - b.time < kMinRange) continue;
        ranges.push_back({b.time, rangeEnd, b.trigger});
    }
    // Guarantees at least one range, so that segment always has a shot to return.
    if (ranges.empty()) ranges.push_back({startTime, end, Trigger::clipStart});
    return ranges;
}

std::vector<TimelineReframeService::Range> TimelineReframeService::mergeShortRanges(
    const std::vector<Range>& ranges, double end) {
    std::vector<Range> out;
    for (const Range& r : ranges) {
        if (out.empty()) {
            out.push_back(r);
            continue;
        }
        Range& last = out.back();
        // Either neighbour being short is enough to join them, so a short first range takes in its
        // successor. The earlier range keeps its start and trigger. With a minimum of 1 s, the
        // ranges 0 to 0.4, 0.4 to 3 and 3 to 6 become 0 to 3 and 3 to 6.
        if (r.end - r.start < minSegmentDuration || last.end - last.start < minSegmentDuration) {
            last.end = r.end;
        } else {
            out.push_back(r);
        }
    }
    // Covers a tail that rangesFrom dropped: with a boundary at 9.98 and the end at 10, the 0.02 s
    // piece is gone and the shot before it is stretched from 9.98 to 10.
    if (!out.empty()) out.back().end = std::max(out.back().end, end);
    return out;
}

core::CropRect TimelineReframeService::cropForPoints(const std::vector<FocusPoint>& points,
                                                     double ratio, double sourceAspect) {
    // Without points the default centre stands. With points it is cleared first, or 0.5 would be
    // added to each mean.
    FocusPoint centre;
    if (!points.empty()) {
        centre = {0.0, 0.0};
        for (const auto& p : points) {
            centre.x += p.x / double(points.size());
            centre.y += p.y / double(points.size());
        }
    }
    return ReframingService::cropAround(centre, ratio, sourceAspect);
}

Segments TimelineReframeService::preserveLockedSegments(Segments segments,
                                                        const Segments& preserveLocked) {
    // The index best starts at 0 and is used below, so there must be at least one segment.
    if (segments.empty()) return segments;
    for (const auto& locked : preserveLocked) {
        if (!locked.isLocked) continue;
        const double lockedLength = locked.endTime - locked.startTime;
        size_t best = 0;
        // Starting below zero lets the first segment win even without any overlap; ties stay with
        // the earlier segment.
        double bestRatio = -1.0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            const double overlap = std::max(
                0.0, std::min(locked.endTime, s.endTime) - std::max(locked.startTime, s.startTime));
            // Dividing by the shorter length gives a short shot lying wholly inside a long one the
            // full share of 1. A locked shot from 2 to 6 against a new one from 5 to 10 overlaps
            // by 1 s out of 4, which is 0.25 and just too little to carry over. The floor of 0.001
            // prevents division by zero.
            const double shorter = std::max(std::min(lockedLength, s.endTime - s.startTime), 0.001);
            const double ratio = overlap / shorter;
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = i;
            }
        }
        if (bestRatio <= kLockedOverlap) continue;
        auto& target = segments[best];
        // Only the identity, the two crops and the lock carry over; times, trigger and transition
        // stay those of the new shot. When two locked shots choose the same target, the later one
        // in the list wins.
        target.id = locked.id;
        target.crop = locked.crop;
        target.autoCrop = locked.autoCrop;
        target.isLocked = true;
    }
    return segments;
}

Segments TimelineReframeService::segment(const AnalysisRequest& request,
                                         const std::vector<FrameSample>& samples,
                                         const RangeCrop& rangeCrop) {
    const double end = effectiveEnd(request);
    // Must return before rangeCrop is called: the callback from analyze dereferences its source,
    // and without a source there are no samples.
    if (samples.empty()) {
        ReframeTimelineSegment only;
        only.id = QUuid::createUuid();
        only.startTime = request.startTime;
        only.endTime = end;
        only.crop = cropForPoints({}, targetRatio(request), request.sourceAspect);
        only.autoCrop = only.crop;
        return {only};
    }
    const auto boundaries = mergeCloseBoundaries(detectBoundaries(samples, request.startTime));
    const auto ranges = mergeShortRanges(rangesFrom(boundaries, request.startTime, end), end);
    Segments segments;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        ReframeTimelineSegment s;
        s.id = QUuid::createUuid();
        s.startTime = r.start;
        s.endTime = r.end;
        // Called once for each range left after the merging, so no frames are read for ranges that
        // were joined away.
        s.crop = rangeCrop(r);
        s.autoCrop = s.crop;
        s.trigger = r.trigger;
        // The first shot has no earlier crop to ease from, and easing across a hard cut would move
        // the crop over an unrelated picture.
        s.enterTransition = (i == 0 || r.trigger == Trigger::hardCut)
                                ? ReframeTransitionStyle::hard
                                : ReframeTransitionStyle::ease;
        segments.push_back(s);
    }
    return preserveLockedSegments(std::move(segments), request.preserveLocked);
}

Segments TimelineReframeService::analyze(const AnalysisRequest& request,
                                         const core::CancellationToken& token) const {
    // Opened once and used for both passes, the sampling here and the reading of crop frames in
    // rangeCrop.
    const auto source = openReframeSource(request.videoPath, token);
    const std::vector<double> times = sampleTimes(request);
    std::vector<FrameSample> samples;
    if (source) {
        readFramesAt(
            *source, times,
            [&](int index, const platform::ImageFrame& frame) {
                token.throwIfCancelled();
                FrameSample sample;
                // The index refers to the list of requested times, so a skipped frame does not
                // shift the times of later samples.
                sample.time = times[size_t(index)];
                sample.featurePrint = platform::generateFeaturePrint(frame);
                // A failed face search leaves the list empty, and subjectOf then still tries the
                // body and the salient object. ReframingService::subjectPoint gives up on the
                // frame in that case.
                try {
                    sample.faces = ReframingService::shared().detectFaces(frame);
                } catch (const platform::VisionError& error) {
                    qCWarning(lcReframe)
                        << "[SceneReframe] faces could not be found:" << error.userMessage();
                }
                sample.subject = subjectOf(frame, sample.faces);
                samples.push_back(std::move(sample));
            },
            token);
    }
    if (samples.empty()) {
        qCInfo(lcReframe) << "[SceneReframe] no frame could be read; one centred shot";
    }
    const double ratio = targetRatio(request);
    // Captures by reference, which holds because segment makes its calls before it returns and
    // does not keep the callback.
    const auto rangeCrop = [&](const Range& range) {
        std::vector<FocusPoint> points;
        // Fresh frames are read within the range's own limits, so the crop does not depend on
        // where the sampling times happened to fall.
        const auto cropTimes = cropFrameTimes(range.start, range.end);
        readFramesAt(
            *source, cropTimes,
            [&](int, const platform::ImageFrame& frame) {
                token.throwIfCancelled();
                std::vector<platform::NormalizedRect> faces;
                try {
                    faces = ReframingService::shared().detectFaces(frame);
                } catch (const platform::VisionError& error) {
                    qCWarning(lcReframe)
                        << "[SceneReframe] faces could not be found:" << error.userMessage();
                }
                // A frame without a subject adds no point and does not pull the mean towards the
                // centre.
                if (const auto point = subjectOf(frame, faces)) points.push_back(*point);
            },
            token);
        return cropForPoints(points, ratio, request.sourceAspect);
    };
    return segment(request, samples, rangeCrop);
}

}  // namespace vantorel::treatments
