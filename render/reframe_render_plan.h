#pragma once

#include "core/clip_framing.h"
#include "render/clip_render_request.h"
#include "treatments/model/timeline_reframe_resolver.h"

#include <optional>

// How a clip's stored framing becomes the framing of its render: the same
// crops the clip card players and the editor preview show, so preview and
// export agree.
namespace vantorel::render {

// Scene-framed clips render their eased entries in steps of one frame at this rate.
inline constexpr double kReframeWindowRate = 24.0;

// The constant-crop windows of a scene-framed clip (scene framing on, the
// single layout and at least one shot): the timeline resolver's export
// windows over the clip's range, contiguous from 0 to its length. None for
// every other framing.
std::optional<treatments::ExportWindows> reframeWindows(const core::ClipReframeData& framing,
                                                        double clipStart, double clipEnd);

// The two-speaker split of a clip in a two-speaker layout, each speaker's crop
// zoomed by its stored zoom; none in the single layout.
std::optional<SplitLayout> splitLayout(const core::ClipReframeData& framing);

// A speaker's crop as drawn: the stored crop zoomed around its centre.
core::CropRect speakerCropAsDrawn(const core::CropRect& crop, double zoom);

// Sets the request's crop, split layout and windows from the clip's framing
// (the request's start and end must already be the clip's).
void applyReframing(ClipRenderRequest& request, const core::ClipReframeData& framing);

// Windows of at most 0.02 s are too short to render on their own; each joins
// the window before it (or the one after it, at the start), so the windows
// still cover the same span without a gap. A list of only such windows gives
// none.
treatments::ExportWindows foldShortWindows(const treatments::ExportWindows& windows);

}  // namespace vantorel::render
