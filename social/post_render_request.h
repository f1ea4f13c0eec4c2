#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "render/clip_render_request.h"

#include <optional>

namespace vantorel::social {

// The render of a clip for posting, described the way the export service
// describes a single clip's export (ExportService::describeRender): the
// project's processing source, the clip's framing, cuts, caption style
// (`captionStyle` when it has none stored), border, colour and sound, the
// given caption lines, and the active brand kit's logo,
// call to action, headline card and shape. With no settings the stored export
// settings are used with the captions' burn-in switched off. The output path
// is chosen by the posting.
render::ClipRenderRequest postRenderRequest(
    const core::Clip& clip, const core::Project& project,
    const std::optional<exporting::ExportSettings>& settings,
    const captions::CaptionLines& captions, const captions::CaptionStyle& captionStyle);

// The look of posted clips from the editor: the clean preset, large.
captions::CaptionStyle postCaptionStyle();

}  // namespace vantorel::social
