#pragma once

#include "brandkit/brand_kit.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "montage/montage_plan.h"
#include "render/clip_render_request.h"

#include <vector>

namespace vantorel::montage {

// A stored clip as one segment of a montage: its look (range, cuts, framing,
// border, colour, sound) in the montage's settings, described by the one
// render builder. The montage lays captions, the kit's logo and call to
// action once over its whole length, so a segment has none of them, and no
// clip's hook card opens it.
render::ClipRenderRequest segmentRenderRequest(const core::Clip& clip, const core::Project& project,
                                               const exporting::ExportSettings& settings,
                                               const brandkit::BrandKit& kit);

// A plan segment, a stretch of the project's source with no look stored of
// its own, described the same way: a clip of that stretch.
render::ClipRenderRequest segmentRenderRequest(const MontageSegment& segment,
                                               const core::Project& project,
                                               const exporting::ExportSettings& settings,
                                               const brandkit::BrandKit& kit);

// Every segment of `plan`, in order.
std::vector<render::ClipRenderRequest> segmentRenderRequests(
    const MontagePlan& plan, const core::Project& project,
    const exporting::ExportSettings& settings, const brandkit::BrandKit& kit);

}  // namespace vantorel::montage
