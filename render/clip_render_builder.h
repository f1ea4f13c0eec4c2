#pragma once

#include "brandkit/brand_kit.h"
#include "captions/caption_style.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "model/clip_look.h"
#include "render/clip_render_request.h"

// The one description of a clip's render: its look, its project's source, the
// active brand kit and where the render goes. The export sheet, the posts and
// the montage's segments all describe a clip here, so a clip renders the same
// wherever it goes and differs only in what its destination asks for.
namespace vantorel::render {

// Where a render goes and so what it wants.
struct RenderDestination {
    enum class Kind {
        fileExport,      // a file in the export folder from the export sheet
        post,            // a file for a social post (and other one-off renders)
        montageSegment,  // a stretch of a montage, which lays its own captions and brand images
    };
    Kind kind = Kind::fileExport;
    // Shape, size and codec.
    exporting::ExportSettings settings;
    // The destination's own caption switch (the export sheet's burn-in
    // toggle, a post's choice): captions are drawn in only when it and the
    // clip's own switch are on. A montage segment never draws them.
    bool burnInCaptions = true;
    // The caption style of a clip without a readable stored one.
    captions::CaptionStyle fallbackCaptionStyle = model::ClipLook::defaultCaptionStyle();

    static RenderDestination fileExport(const exporting::ExportSettings& settings);
    static RenderDestination post(const exporting::ExportSettings& settings);
    static RenderDestination montageSegment(const exporting::ExportSettings& settings);
};

// The render of `look` for `destination`, before its output path is chosen:
// the processing source (the constant-frame-rate master when ready, never the
// editing proxy), framing, cut plan, grade, mix and voice-over (only a take
// inside the voice-overs folder that is there; the stored name in any case,
// for the export's check), border (else the kit's),
// captions (burned in when the destination's switch and the clip's own are
// on), the kit's logo and call to action, the clip's hook card with its hook
// text (the kit's automatic headline card in its place when the kit has one;
// none on a montage segment) and the
// shape (a two-speaker clip stays 9:16; the kit's shape when it applies to all
// clips). Checks nothing else on disk and never throws.
ClipRenderRequest buildClipRenderRequest(const model::ClipLook& look, const core::Project& project,
                                         const brandkit::BrandKit& kit,
                                         const RenderDestination& destination);

}  // namespace vantorel::render
