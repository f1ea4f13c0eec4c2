#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/project.h"
#include "export/export_clip.h"
#include "export/model/export_settings.h"
#include "render/clip_render_request.h"

#include <optional>

namespace vantorel::social {

// The render of a clip for posting, described the way the export service
// describes a single clip's export (ExportService::describeRender): the
// project's processing source, the clip's look (framing, cuts, caption style
// or `captionStyle` when it has none stored, border, colour and sound, hook
// card and text), the given caption lines, and the active brand kit's logo,
// call to action, headline card and shape. Captions are drawn in only when
// `burnInCaptions` and the clip's own switch are on. With no settings the
// stored export settings are used. The output path is chosen by the posting.
render::ClipRenderRequest postRenderRequest(
    const exporting::ExportClip& clip, const core::Project& project,
    const std::optional<exporting::ExportSettings>& settings,
    const captions::CaptionLines& captions, const captions::CaptionStyle& captionStyle,
    bool burnInCaptions = false);

// The look of posted clips from the editor: the clean preset, large.
captions::CaptionStyle postCaptionStyle();

}  // namespace vantorel::social
