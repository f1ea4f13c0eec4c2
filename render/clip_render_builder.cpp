#include "render/clip_render_builder.h"

#include "core/source_video_access.h"
#include "render/reframe_render_plan.h"
#include "treatments/model/voice_over_paths.h"

#include <QFileInfo>

#include <algorithm>

namespace vantorel::render {

using exporting::ExportAspectRatio;
using exporting::ExportSettings;

namespace {

// The shape a clip renders in. The sheet's files and the posts differ in
// one documented choice: a post of a two-speaker clip takes the kit's shape
// when the kit applies to all clips, a file keeps 9:16.
ExportAspectRatio shapeFor(const RenderDestination& destination, bool split,
                           const brandkit::BrandKit& kit) {
    ExportAspectRatio shape = destination.settings.aspectRatio;
    if (destination.kind == RenderDestination::Kind::fileExport) {
        if (split && shape != ExportAspectRatio::portrait) return ExportAspectRatio::portrait;
        return kit.applyToAllNewClips ? kit.aspectRatio : shape;
    }
    if (split) shape = ExportAspectRatio::portrait;
    if (kit.applyToAllNewClips) shape = kit.aspectRatio;
    return shape;
}

}  // namespace

RenderDestination RenderDestination::fileExport(const ExportSettings& settings) {
    return {Kind::fileExport, settings};
}

RenderDestination RenderDestination::post(const ExportSettings& settings) {
    return {Kind::post, settings};
}

RenderDestination RenderDestination::montageSegment(const ExportSettings& settings) {
    return {Kind::montageSegment, settings};
}

ClipRenderRequest buildClipRenderRequest(const model::ClipLook& look, const core::Project& project,
                                         const brandkit::BrandKit& kit,
                                         const RenderDestination& destination) {
    const bool montage = destination.kind == RenderDestination::Kind::montageSegment;
    ClipRenderRequest request;
    // Checked as the render starts: a request may wait behind others.
    const core::ReadableVideo source = core::ReadableVideo::openToCheckLater(project);
    request.sourcePath = source.path();
    request.expectedSource = source.expected();
    request.startTime = look.startTime;
    request.endTime = look.endTime;
    applyReframing(request, look.framing);

    ExportSettings effective = destination.settings;
    effective.aspectRatio = shapeFor(destination, request.splitLayout.has_value(), kit);
    effective.resolution =
        ExportSettings::deriveResolution(effective.aspectRatio, effective.outputSize);
    captions::CaptionStyle style = look.captionStyleOr(destination.fallbackCaptionStyle);
    // The montage burns its captions over the whole; a clip switched off in
    // the editor is rendered without them, whatever the destination says.
    request.burnInCaptions =
        destination.burnInCaptions && !montage && style.isEnabled && look.captionsOn;
    style.isEnabled = true;

    // The clip's hook card, else the kit's headline card. The burn-in switch
    // is the user's: captions being present never turns it on. A montage
    // opens with no clip's card.
    if (montage) {
        request.hookCard = {};
    } else if (kit.autoHeadlineEnabled) {
        request.hookCard = {true, std::clamp(kit.headlineStyle.duration, 1.0, 2.0)};
    } else {
        request.hookCard = {look.hookCard.enabled,
                            model::HookCard::clampDuration(look.hookCard.duration)};
    }

    // Treatments.
    request.borderStyle = look.border ? look.border : kit.defaultBorderStyle;
    if (!look.colour.isDefault()) request.colorAdjustments = look.colour;
    request.audioAdjustments = look.audio;
    if (look.voiceOverPath && !look.voiceOverPath->trimmed().isEmpty())
        request.storedVoiceOverPath = look.voiceOverPath;
    if (const auto voiceOver = treatments::VoiceOverPaths::resolve(look.voiceOverPath);
        voiceOver && QFileInfo(*voiceOver).isFile())
        request.voiceOverPath = *voiceOver;
    if (request.hookCard.enabled) {
        const QString hook = look.hookText.trimmed();
        if (!hook.isEmpty()) request.hookText = hook;
    }
    request.keepSegments = look.keepSegments;
    request.captions = look.captionLines;
    request.captionStyle = style;
    request.llmEmojis = look.emojis;

    // Brand overlays: the logo while the kit is on and its call to action. A
    // montage lays them once over its whole length.
    if (!montage) {
        request.watermark = kit.logoWatermarkConfig();
        if (auto cta = kit.ctaWatermarkConfig()) request.extraOverlays.push_back(*cta);
    }
    request.hookStyle = kit.headlineStyle;
    request.settings = effective;
    return request;
}

}  // namespace vantorel::render
