#pragma once

#include "brandkit/brand_kit.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "render/clip_render_request.h"

namespace vantorel::montage {

// A stored clip as one segment of a montage: its look (range, cuts, framing,
// border, colour, sound) in the montage's settings, described by the one
// render builder. The montage lays captions, the kit's logo and call to
// action once over its whole length, so a segment has none of them, and no
// clip's hook card opens it.
render::ClipRenderRequest segmentRenderRequest(const core::Clip& clip, const core::Project& project,
                                               const exporting::ExportSettings& settings,
                                               const brandkit::BrandKit& kit);

}  // namespace vantorel::montage
