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

}  // namespace vantorel::montage
