#include "social/post_render_request.h"

#include "export/export_service.h"

namespace vantorel::social {

render::ClipRenderRequest postRenderRequest(
    const exporting::ExportClip& clip, const core::Project& project,
    const std::optional<exporting::ExportSettings>& settings,
    const captions::CaptionLines& captions, const captions::CaptionStyle& captionStyle,
    bool burnInCaptions) {
    exporting::ClipExportRequest post;
    post.clip = clip;
    post.project = project;
    post.captions = captions;
    post.captionStyle = captionStyle;
    post.settings = settings ? *settings : exporting::ExportSettings::load();
    post.burnInCaptions = burnInCaptions;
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
