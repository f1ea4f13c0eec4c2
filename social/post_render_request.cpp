#include "social/post_render_request.h"

#include "export/export_service.h"

namespace vantorel::social {

render::ClipRenderRequest postRenderRequest(
    const core::Clip& clip, const core::Project& project,
    const std::optional<exporting::ExportSettings>& settings,
    const captions::CaptionLines& captions, const captions::CaptionStyle& captionStyle) {
    exporting::ClipExportRequest post;
    post.clip = clip;
    post.project = project;
    post.captions = captions;
    post.captionStyle = captionStyle;
    if (settings) {
        post.settings = *settings;
    } else {
        post.settings = exporting::ExportSettings::load();
        post.settings.burnInCaptions = false;
        // The stored hook card choice and text are the last export's, made for
        // another clip; a post opens with the kit's headline card only.
        post.settings.hookFrameEnabled = false;
        post.settings.hookFrameOverlayText.clear();
    }
    // A post is the clip as the export renders it: the same framing, captions
    // and brand kit layers.
    return exporting::ExportService::shared().describeRender(post);
}

captions::CaptionStyle postCaptionStyle() {
    captions::CaptionStyle style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    style.size = captions::CaptionSize::large;
    return style;
}

}  // namespace vantorel::social
