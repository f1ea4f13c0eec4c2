/*
 * Describes montage segments to the clip render builder, so that a plan's segments and stored
 * clips share one description. The plan overload calls the segment overload for each segment in
 * turn; that one builds a temporary clip and calls the clip overload, where the montage-segment
 * destination is chosen. No state is kept between calls.
 */
#include "montage/montage_segment_request.h"

#include "model/clip_look.h"
#include "render/clip_render_builder.h"

namespace vantorel::montage {

render::ClipRenderRequest segmentRenderRequest(const core::Clip& clip, const core::Project& project,
                                               const exporting::ExportSettings& settings,
                                               const brandkit::BrandKit& kit) {
    return render::buildClipRenderRequest(model::ClipLook::of(clip), project, kit,
                                          render::RenderDestination::montageSegment(settings));
}

render::ClipRenderRequest segmentRenderRequest(const MontageSegment& segment,
                                               const core::Project& project,
                                               const exporting::ExportSettings& settings,
                                               const brandkit::BrandKit& kit) {
    // Only the identity, the project and the source range are filled in. The other clip fields
    // keep their defaults, and ClipLook::of takes the look from this clip.
    core::Clip clip;
    clip.id = segment.id;
    clip.projectId = project.id;
    clip.startTime = segment.sourceStart;
    clip.endTime = segment.sourceEnd;
    return segmentRenderRequest(clip, project, settings, kit);
}

std::vector<render::ClipRenderRequest> segmentRenderRequests(
    const MontagePlan& plan, const core::Project& project,
    const exporting::ExportSettings& settings, const brandkit::BrandKit& kit) {
    std::vector<render::ClipRenderRequest> requests;
    requests.reserve(plan.segments.size());
    for (const MontageSegment& segment : plan.segments)
        requests.push_back(segmentRenderRequest(segment, project, settings, kit));
    return requests;
}

}  // namespace vantorel::montage
