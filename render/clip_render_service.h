#pragma once

#include "core/cancellation.h"
#include "media/ffmpeg_runner.h"
#include "render/clip_render_request.h"
#include "render/revolving_border_render_service.h"

namespace vantorel::render {

// Renders one clip of a source video into an MP4 file with a single ffmpeg
// run: framing, captions, overlays, border and brand images. Temporary files
// live in a private folder of this render and are gone when it returns.
// The output is read back before this returns: a file that did not come out
// whole is removed and reported, whatever ffmpeg's exit code said.
// Throws core::SourceChangedError when the source is not the video the
// request expects, FFmpegError (probe, caption burn-in, runner;
// exportDiskFull, exportIncomplete or unusableImage with the user's
// sentence) or core::CancelledError.
void exportClip(const ClipRenderRequest& request, const core::ProgressCallback& progress = {},
                const core::CancellationToken& token = core::CancellationToken::none());

// The images a border is drawn with at an output size, made in `folder`: a
// revolving ring's frames, else a static border's glow when it has one. An
// image that cannot be made is logged and left out (the border is drawn
// without it); never throws.
struct BorderImages {
    std::optional<RevolvingBorderRenderService::Sequence> ring;
    std::optional<QString> glow;
};
BorderImages makeBorderImages(const captions::ClipBorderStyle& border, int outW, int outH,
                              const QString& folder);

// The fonts folder a caption burn-in hands libass, which reads every file in
// the folder it is given: a "fonts" folder in `scratchFolder` holding links to
// the regular files of `fontsFolder` only, so a FIFO, socket or device there
// cannot hold the render. None when `fontsFolder` is not a folder or the
// scratch one cannot be made.
std::optional<QString> burnInFontsFolder(const QString& fontsFolder, const QString& scratchFolder);

}  // namespace vantorel::render
