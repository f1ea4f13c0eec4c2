/*
 * Decides whether an editor's timeline points at the project's source media or at the clip's
 * rendered file, and works out the cuts, scaling, frame size and rate that go with that choice.
 * makeHandoffPlan settles the sequence size first, then lets the fallback reason pick the branch:
 * a reason gives one rendered segment, no reason gives source segments and perhaps a placement.
 * The path, size and duration helpers later read the finished plan, so document writers needn't
 * repeat the choice. Nothing is kept between calls, but the result depends on whether the master
 * file exists on disk at that moment.
 */
#include "export/handoff/nle_handoff_plan.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vantorel::exporting {

namespace {

double clampUnit(double value) {
    if (!(value >= 0.0)) return 0.0;  // negative or NaN
    return std::min(value, 1.0);
}

// Missing, infinite and NaN rates give 30. A finite rate becomes a whole number of at least 1:
// 29.97 gives 30, while 0.3 rounds to 0 and is lifted to 1.
int roundedRate(const std::optional<double>& rate) {
    if (!rate || !std::isfinite(*rate)) return 30;
    return std::max(static_cast<int>(std::lround(*rate)), 1);
}

// The null test must stand before the path is dereferenced. The rate only has to be present here;
// roundedRate deals with its value.
bool hasUsableMaster(const core::Project& project) {
    return project.cfrMasterStatus == QLatin1String("ready") && project.cfrMasterURL &&
           !project.cfrMasterURL->isEmpty() && QFileInfo::exists(*project.cfrMasterURL) &&
           project.cfrMasterFrameRate.has_value();
}

// The order decides which reason is reported when several apply, so a dual layout hides a missing
// master. The disk is consulted only after both framing tests have passed.
std::optional<QString> fallbackReasonFor(const core::ClipReframeData& framing,
                                         const core::Project& project) {
    if (framing.layoutMode != core::ReframeLayoutMode::single)
        return HandoffFallbackReason::dualSpeaker();
    if (framing.sceneAwareEnabled && !framing.timelineSegments.empty())
        return HandoffFallbackReason::sceneAware();
    if (!hasUsableMaster(project)) return HandoffFallbackReason::noConstantFrameRateMaster();
    return std::nullopt;
}

// Used only when no probed size is at hand. The scene-aware test matches the one in
// fallbackReasonFor, so both treat the flag without shots as ordinary framing.
std::pair<int, int> deliverySize(const core::ClipReframeData& framing,
                                 const ExportSettings& settings, int sourceWidth,
                                 int sourceHeight) {
    const core::CropRect& crop = framing.primaryCrop;
    const bool sceneAware = framing.sceneAwareEnabled && !framing.timelineSegments.empty();
    if (framing.layoutMode == core::ReframeLayoutMode::single &&
        (!isFullFrame(crop) || sceneAware)) {
        return settings.croppedOutputDimensions(sourceWidth, sourceHeight, crop.x, crop.y,
                                                crop.width, crop.height);
    }
    return settings.outputDimensions(sourceWidth, sourceHeight);
}

}  // namespace

namespace CropTransformMath {

Placement placement(int sourceWidth, int sourceHeight, int sequenceWidth, int sequenceHeight,
                    const core::CropRect& crop) {
    const double sw = std::max(sourceWidth, 1);
    const double sh = std::max(sourceHeight, 1);
    const double qw = std::max(sequenceWidth, 1);
    const double qh = std::max(sequenceHeight, 1);
    const double x = clampUnit(crop.x);
    const double y = clampUnit(crop.y);
    // The one-pixel floor keeps the divisions below finite for a crop of zero width or height.
    const double cropW = std::max(clampUnit(crop.width) * sw, 1.0);
    const double cropH = std::max(clampUnit(crop.height) * sh, 1.0);
    // The larger ratio makes the crop cover the whole sequence, with any excess on the other axis.
    // A crop 0.316 wide of 1920x1080 is 606.72 pixels across; into 1080x1920 the ratios are 1.7801
    // and 1.7778, so the width decides.
    const double scale = std::max(qw / cropW, qh / cropH);
    const double centreX = x * sw + cropW / 2.0;
    const double centreY = y * sh + cropH / 2.0;
    // The offset is the scaled distance from the crop's centre to the media's centre. With x =
    // 0.34 the crop's centre is 652.8 + 303.36 = 956.16, so the media moves 1.7801 * (960 -
    // 956.16) = 6.84 pixels.
    return {scale, scale * (sw / 2.0 - centreX), scale * (sh / 2.0 - centreY)};
}

}  // namespace CropTransformMath

namespace HandoffFallbackReason {
QString dualSpeaker() {
    return QStringLiteral(
        "Dual-speaker layouts are a two-layer composite, so the rendered clip is referenced "
        "instead of the source.");
}
QString sceneAware() {
    return QStringLiteral(
        "Scene-aware reframing changes framing over time, so the rendered clip is referenced "
        "instead of the source.");
}
QString noConstantFrameRateMaster() {
    return QStringLiteral(
        "This project has no constant-frame-rate master, so source frame numbers can't be "
        "guaranteed. The rendered clip is referenced instead.");
}
}  // namespace HandoffFallbackReason

std::vector<NLEHandoffPlan::Segment> NLEHandoffPlan::makeSourceSegments(
    const model::ClipLook& look, const std::vector<core::FillerCutPlan::TimeRange>& keep) {
    std::vector<core::FillerCutPlan::TimeRange> kept;
    for (const auto& range : keep) {
        if (range.end - range.start > 0.02) kept.push_back(range);  // drops NaN too
    }
    // The filter above has already removed NaN bounds, which would break the ordering the sort
    // relies on. Ranges with equal starts keep their given order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    if (kept.empty()) return {{look.startTime, look.endTime, 0.0}};
    std::vector<Segment> segments;
    double running = 0.0;
    for (const auto& range : kept) {
        // Keep ranges count from the clip's start, so its start time is added to reach source
        // time. Overlaps aren't merged: 0-3 and 2-4 land at 0 and 3 on the timeline.
        segments.push_back({look.startTime + range.start, look.startTime + range.end, running});
        running += std::max(range.end - range.start, 0.0);
    }
    return segments;
}

double NLEHandoffPlan::timelineLength() const {
    double total = 0.0;
    for (const auto& segment : segments)
        total += std::max(segment.sourceEnd - segment.sourceStart, 0.0);
    return total;
}

bool isFullFrame(const core::CropRect& crop) {
    return crop.x <= 0.001 && crop.y <= 0.001 && crop.width >= 0.999 && crop.height >= 0.999;
}

// A rendered clip without an entry under its id keeps the path stored in its plan.
QString resolvedMediaPath(const NLEClipPayload& payload, const NLEGenerationContext& context) {
    if (payload.plan.media.kind == NLEHandoffPlan::Media::Kind::rendered) {
        const auto found = context.mediaPathsByClipID.constFind(payload.clip.id);
        if (found != context.mediaPathsByClipID.constEnd()) return found.value();
    }
    return payload.plan.media.path;
}

std::pair<int, int> mediaSize(const NLEClipPayload& payload, const NLEGenerationContext& context) {
    if (payload.plan.media.kind == NLEHandoffPlan::Media::Kind::rendered)
        return {payload.plan.sequenceWidth, payload.plan.sequenceHeight};
    return {std::max(context.sourceWidth, 1), std::max(context.sourceHeight, 1)};
}

double mediaDuration(const NLEClipPayload& payload, const NLEGenerationContext& context) {
    if (payload.plan.media.kind == NLEHandoffPlan::Media::Kind::rendered)
        return payload.plan.timelineLength();
    // Including the clip's end keeps the media long enough for the clip when the project's
    // duration is shorter.
    return std::max(context.project.duration, payload.clip.look.endTime);
}

NLEHandoffPlan makeHandoffPlan(const ExportClip& clip, const QString& outputPath,
                               const core::Project& project, const ExportSettings& settings,
                               const HandoffPlanInputs& inputs) {
    const model::ClipLook& look = clip.look;
    const core::ClipReframeData& framing = look.framing;
    const std::vector<core::FillerCutPlan::TimeRange> keep =
        look.keepSegments.value_or(std::vector<core::FillerCutPlan::TimeRange>{});

    NLEHandoffPlan plan;
    if (inputs.renderedSize && inputs.renderedSize->first > 0 && inputs.renderedSize->second > 0) {
        plan.sequenceWidth = inputs.renderedSize->first;
        plan.sequenceHeight = inputs.renderedSize->second;
    } else {
        const auto [w, h] =
            deliverySize(framing, settings, inputs.sourceWidth, inputs.sourceHeight);
        plan.sequenceWidth = std::max(w, 1);
        plan.sequenceHeight = std::max(h, 1);
    }

    plan.fallbackReason = fallbackReasonFor(framing, project);
    const int masterRate = roundedRate(project.cfrMasterFrameRate);
    if (plan.fallbackReason) {
        const double kept =
            keep.empty() ? look.endTime - look.startTime : core::FillerCutPlan::keptDuration(keep);
        plan.media = {NLEHandoffPlan::Media::Kind::rendered, outputPath};
        // Rendered media counts from its own zero, not from the clip's place in the source. A
        // non-finite length becomes 0 first, and the 0.04 s floor then keeps the segment from
        // being empty.
        plan.segments = {{0.0, std::max(std::isfinite(kept) ? kept : 0.0, 0.04), 0.0}};
        // An export rate below 1 gives way to the master's, which is itself 30 when missing.
        plan.frameRate = settings.frameRate >= 1 ? settings.frameRate : masterRate;
        return plan;
    }

    plan.media = {NLEHandoffPlan::Media::Kind::source, inputs.sourcePath};
    plan.segments = NLEHandoffPlan::makeSourceSegments(look, keep);
    if (!isFullFrame(framing.primaryCrop)) {
        plan.placement = CropTransformMath::placement(inputs.sourceWidth, inputs.sourceHeight,
                                                      plan.sequenceWidth, plan.sequenceHeight,
                                                      framing.primaryCrop);
    }
    // Source segments run at the master's rate, whatever the export settings say.
    plan.frameRate = masterRate;
    return plan;
}

}  // namespace vantorel::exporting
