#include "social/post_render_request.h"

#include "captions/clip_border_style.h"
#include "captions/export_caption_lines.h"
#include "core/clip_framing.h"
#include "render/reframe_render_plan.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/video_adjustments.h"
#include "treatments/model/voice_over_paths.h"

#include <QFileInfo>

namespace vantorel::social {

render::ClipRenderRequest postRenderRequest(
    const core::Clip& clip, const core::Project& project,
    const std::optional<exporting::ExportSettings>& settings,
    const captions::CaptionLines& captions, const captions::CaptionStyle& captionStyle) {
    render::ClipRenderRequest request;
    request.sourcePath = project.playbackSourcePath();
    request.startTime = clip.startTime;
    request.endTime = clip.endTime;
    render::applyReframing(request, core::ClipReframeData::fromJSON(clip.cropRectJSON));
    if (settings) {
        request.settings = *settings;
    } else {
        request.settings = exporting::ExportSettings::load();
        request.settings.burnInCaptions = false;
    }
    request.settings.resolution = exporting::ExportSettings::deriveResolution(
        request.settings.aspectRatio, request.settings.outputSize);
    if (clip.borderStyleJSON)
        request.borderStyle = captions::ClipBorderStyle::decode(*clip.borderStyleJSON);
    const auto colour = treatments::VideoAdjustments::fromJSON(clip.colorAdjustmentsJSON);
    if (!colour.isDefault()) request.colorAdjustments = colour;
    request.audioAdjustments = treatments::AudioAdjustments::fromJSON(clip.audioAdjustmentsJSON);
    // Only a take inside our voice-overs folder is mixed in.
    if (const auto voiceOver = treatments::VoiceOverPaths::resolve(clip.voiceOverPath);
        voiceOver && QFileInfo(*voiceOver).isFile())
        request.voiceOverPath = *voiceOver;
    request.keepSegments = captions::decodeClipFillerCutPlan(clip);
    if (request.settings.burnInCaptions) request.captions = captions;
    request.captionStyle = captionStyle;
    request.captionStyle.isEnabled = request.settings.burnInCaptions;
    return request;
}

captions::CaptionStyle postCaptionStyle() {
    captions::CaptionStyle style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    style.size = captions::CaptionSize::large;
    return style;
}

}  // namespace vantorel::social
