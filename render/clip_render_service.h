#pragma once

#include "core/cancellation.h"
#include "media/ffmpeg_runner.h"
#include "render/clip_render_request.h"

namespace vantorel::render {

// Renders one clip of a source video into an MP4 file with a single ffmpeg
// run: framing, captions, overlays, border and brand images. Temporary files
// live in a private folder of this render and are gone when it returns.
// Throws FFmpegError (probe, caption burn-in, runner) or core::CancelledError.
void exportClip(const ClipRenderRequest& request, const core::ProgressCallback& progress = {},
                const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::render
