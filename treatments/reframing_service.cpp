/*
 * Turns sampled video frames into crop rectangles that follow faces, bodies or salient objects.
 * The two video entry points choose frame times, open the source, gather results in the reader's
 * callback and hand them to static geometry rules that need no video. detectSubjectFocus averages
 * one point per frame into a single crop, while detectSpeakerCrops pools the face boxes of its
 * frames, splits them into two groups and crops once per group. A source that cannot be opened
 * leaves nothing gathered, so both still return crops from default points. Detector errors end
 * with the frame they occur in, but cancellation passes through to the caller.
 */
#include "treatments/reframing_service.h"

#include "treatments/reframe_frame_reader.h"
#include "treatments/reframe_logging.h"

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

namespace {

// Subject focus reads at most this many frames, speakers at most this many.
constexpr int kMaxFocusFrames = 12;
constexpr int kMaxSpeakerFrames = 10;
// Ratios this close crop nothing away.
constexpr double kSameRatio = 0.01;
// The face search of the reframing analyses. Tuned on generated scenes (the
// drawn face at a third to a half of the height, frames of 480 to 960 px):
// the scanners' search (steps of 1.1, five hits) loses a face in about one
// frame of four; steps of 1.05 with four hits find it in all but one of
// forty, and still nothing on plain walls.
constexpr platform::vision::FaceSearch kReframeFaceSearch{1.05, 4};

// Keeps NaN and infinities away from the integer conversions and clamps below; converting a
// non-finite double to int is undefined behaviour.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

FocusPoint centreOf(const platform::NormalizedRect& box) {
    return {box.midX(), box.midY()};
}

}  // namespace

// The language initialises the local static once, even when several threads make the first call
// together.
ReframingService& ReframingService::shared() {
    static ReframingService instance;
    return instance;
}

std::vector<double> ReframingService::subjectFocusTimes(double start, double end) {
    // The floor of 0.1 makes an empty or reversed range count as one frame, because ceil(0.1) is
    // 1.
    const double span = std::max(finiteOr(end - start, 0.1), 0.1);
    const int n = std::clamp(int(std::ceil(span)), 1, kMaxFocusFrames);
    std::vector<double> times;
    // Dividing by n - 1 puts the last frame on the end itself: 0 to 3 s gives n = 3 and the times
    // 0, 1.5 and 3. With one frame the formula would be 0 / 0, which is NaN, hence the separate
    // case.
    for (int i = 0; i < n; ++i) times.push_back(n == 1 ? start : start + span * i / (n - 1));
    return times;
}

std::vector<double> ReframingService::speakerFrameTimes(double start, double end) {
    const double span = finiteOr(end - start, 0.0);
    // Rounding down keeps the last time at least one second before the end: 3 to 5.7 spans 2.7 s,
    // so n is 2 and the times are 3 and 4.
    const int n = span >= 1.0 ? std::min(int(std::floor(span)), kMaxSpeakerFrames) : 0;
    std::vector<double> times;
    for (int i = 0; i < n; ++i) times.push_back(start + i);
    return times;
}

core::CropRect ReframingService::cropAround(FocusPoint focus, double targetRatio,
                                            double sourceRatio) {
    // The negated comparisons also catch NaN, which fails every ordering test. A ratio of 0,
    // passed on when a height is 0, takes this exit too.
    if (!(targetRatio > 0.0) || !(sourceRatio > 0.0) ||
        std::abs(targetRatio - sourceRatio) < kSameRatio) {
        return core::CropRect::fullFrame();
    }
    double w = 1.0;
    double h = 1.0;
    // Crop sides are fractions of the source's sides, so the crop's shape in pixels is sourceRatio
    // * w / h. One side stays 1 and the other is solved from that: 9:16 out of 16:9 gives w =
    // 0.5625 / 1.7778 = 0.3164 and h = 1.
    if (targetRatio < sourceRatio) {
        w = targetRatio / sourceRatio;
    } else {
        h = sourceRatio / targetRatio;
    }
    const double fx = finiteOr(focus.x, 0.5);
    const double fy = finiteOr(focus.y, 0.5);
    // The inner min holds the right and bottom edges inside the frame, the outer max the left and
    // top ones. A focus at x = 0.95 with w = 0.3164 would start at 0.792 and is pulled back to
    // 0.684. Along a side of length 1 the offset is 0 wherever the focus lies.
    return {std::max(0.0, std::min(fx - w / 2.0, 1.0 - w)),
            std::max(0.0, std::min(fy - h / 2.0, 1.0 - h)), w, h};
}

ReframingService::SpeakerGroups ReframingService::splitSpeakerFaces(
    const std::vector<platform::NormalizedRect>& boxes) {
    SpeakerGroups groups;
    // A centre at exactly 0.5 goes to B.
    for (const auto& box : boxes) (box.midX() < 0.5 ? groups.a : groups.b).push_back(box);
    // Equal emptiness means that both sides have boxes or neither has; in both cases the split
    // stands.
    if (groups.a.empty() == groups.b.empty()) return groups;
    // A copy is needed because both groups are overwritten below while this list is still being
    // read.
    std::vector<platform::NormalizedRect> one = groups.a.empty() ? groups.b : groups.a;
    std::stable_sort(one.begin(), one.end(),
                     [](const auto& l, const auto& r) { return l.midX() < r.midX(); });
    // Integer division rounds down, so of five boxes two go to A and three to B.
    const auto half = static_cast<std::ptrdiff_t>(one.size() / 2);
    groups.a.assign(one.begin(), one.begin() + half);
    groups.b.assign(one.begin() + half, one.end());
    return groups;
}

FocusPoint ReframingService::speakerFocus(const std::vector<platform::NormalizedRect>& boxes) {
    // Leaving early avoids dividing by zero. Otherwise each box weighs the same whatever its size:
    // centres at 0.2, 0.2 and 0.5 give 0.3.
    if (boxes.empty()) return {};
    double x = 0.0;
    double y = 0.0;
    for (const auto& box : boxes) {
        x += box.midX();
        y += box.midY();
    }
    return {x / double(boxes.size()), y / double(boxes.size())};
}

core::CropRect ReframingService::speakerCrop(FocusPoint focus, double panelRatio,
                                             double sourceRatio) {
    return cropAround(focus, panelRatio, sourceRatio);
}

SpeakerCrops ReframingService::speakerCropsFromFaces(
    const std::vector<platform::NormalizedRect>& boxes, double panelRatio, double sourceRatio) {
    // The boxes carry no identity or frame number, so the split goes by position alone: a face
    // that crosses the middle during the clip counts towards both speakers.
    const SpeakerGroups groups = splitSpeakerFaces(boxes);
    SpeakerCrops crops;
    crops.focusA = speakerFocus(groups.a);
    crops.focusB = speakerFocus(groups.b);
    crops.speakerA = speakerCrop(crops.focusA, panelRatio, sourceRatio);
    crops.speakerB = speakerCrop(crops.focusB, panelRatio, sourceRatio);
    return crops;
}

// The service's other methods search for faces through this one, so they share the same step and
// hit count.
std::vector<platform::NormalizedRect> ReframingService::detectFaces(
    const platform::ImageFrame& frame) const {
    return platform::vision::detectFaces(frame, kReframeFaceSearch);
}

std::optional<platform::NormalizedRect> ReframingService::detectPrimaryFace(
    const platform::ImageFrame& frame) const {
    return primaryFaceOf(detectFaces(frame));
}

// Taking a ready list lets a caller that already has the faces pick one without searching the
// frame again.
std::optional<platform::NormalizedRect> ReframingService::primaryFaceOf(
    const std::vector<platform::NormalizedRect>& faces) {
    if (faces.empty()) return std::nullopt;
    return faces.front();
}

std::optional<platform::NormalizedRect> ReframingService::detectBodyBounds(
    const platform::ImageFrame& frame) const {
    const auto bodies = platform::vision::detectBodies(frame);
    if (bodies.empty()) return std::nullopt;
    return bodies.front();
}

std::optional<FocusPoint> ReframingService::detectSalientPoint(
    const platform::ImageFrame& frame) const {
    const auto observation = platform::vision::attentionSaliency(frame);
    const auto& objects = observation.salientObjects;
    if (objects.empty()) return std::nullopt;
    const platform::NormalizedRect* best = &objects.front();
    for (const auto& box : objects) {
        // The strict comparison keeps the earlier of two equally large objects.
        if (box.area() > best->area()) best = &box;
    }
    return centreOf(*best);
}

std::optional<FocusPoint> ReframingService::subjectPoint(const platform::ImageFrame& frame) const {
    // Later detectors run only when the earlier ones find nothing. One try block covers all three,
    // so an error in the face search also skips body and saliency for this frame.
    try {
        if (const auto face = detectPrimaryFace(frame)) return centreOf(*face);
        if (const auto body = detectBodyBounds(frame)) return centreOf(*body);
        return detectSalientPoint(frame);
    } catch (const platform::VisionError& error) {
        qCWarning(lcReframe) << "[Reframe] a frame could not be analysed:" << error.userMessage();
        return std::nullopt;
    }
}

core::CropRect ReframingService::detectSubjectFocus(const QString& videoPath, double start,
                                                    double end, double targetWidth,
                                                    double targetHeight, double sourceAspect,
                                                    std::optional<FocusPoint> fallback,
                                                    const core::CancellationToken& token) const {
    const std::vector<double> times = subjectFocusTimes(start, end);
    std::vector<FocusPoint> points;
    if (const auto source = openReframeSource(videoPath, token)) {
        readFramesAt(
            *source, times,
            [&](int, const platform::ImageFrame& frame) {
                // Checked ahead of the detectors, so a cancelled analysis starts no further
                // detection.
                token.throwIfCancelled();
                if (const auto point = subjectPoint(frame)) points.push_back(*point);
            },
            token);
    }
    // The fallback is used only when no frame gave a point; it is never mixed into the mean.
    FocusPoint focus = fallback.value_or(FocusPoint{});
    if (!points.empty()) {
        // The default point is 0.5, 0.5 and has to be cleared before summing. Points at x = 0.2
        // and 0.6 then add 0.1 + 0.3 = 0.4.
        focus = {0.0, 0.0};
        for (const auto& p : points) {
            focus.x += p.x / double(points.size());
            focus.y += p.y / double(points.size());
        }
    }
    const double ratio = targetHeight != 0.0 ? targetWidth / targetHeight : 0.0;
    return cropAround(focus, ratio, sourceAspect);
}

SpeakerCrops ReframingService::detectSpeakerCrops(const QString& videoPath, double start,
                                                  double end, double panelWidth, double panelHeight,
                                                  const core::CancellationToken& token) const {
    const double panelRatio = panelHeight != 0.0 ? panelWidth / panelHeight : 0.0;
    const std::vector<double> times = speakerFrameTimes(start, end);
    std::vector<platform::NormalizedRect> boxes;
    // Used only when the source cannot be opened; there are no boxes then, so both crops are
    // centred.
    double sourceRatio = 16.0 / 9.0;
    if (const auto source = openReframeSource(videoPath, token)) {
        // The crops take the source's real shape: a 4:3 or vertical source
        // given 16:9 crops would come out squeezed in the panels.
        sourceRatio = source->aspect();
        // The source is opened even when no frame is wanted, because its aspect still shapes the
        // two centred crops.
        if (!times.empty()) {
            readFramesAt(
                *source, times,
                [&](int, const platform::ImageFrame& frame) {
                    token.throwIfCancelled();
                    // Catching inside the callback lets a failed frame add no boxes while the
                    // reading goes on.
                    try {
                        const auto faces = detectFaces(frame);
                        boxes.insert(boxes.end(), faces.begin(), faces.end());
                    } catch (const platform::VisionError& error) {
                        qCWarning(lcReframe) << "[Reframe] faces could not be found in a frame:"
                                             << error.userMessage();
                    }
                },
                token);
        }
    }
    return speakerCropsFromFaces(boxes, panelRatio, sourceRatio);
}

}  // namespace vantorel::treatments
