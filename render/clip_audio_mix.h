#pragma once

#include "core/cancellation.h"
#include "core/progress.h"
#include "render/clip_render_request.h"

#include <QString>

// The audio step of a clip render: after the picture is rendered, the clip's
// soundtrack is scaled by its audio mix, or a recorded voice-over is mixed in
// over it with the soundtrack ducked. Gains are applied as set, unclamped, so
// levels above 100 % are heard in the export.
namespace vantorel::render {

// What the audio step does for one request.
struct AudioMixPlan {
    enum class Kind { none, volume, voiceOver };
    Kind kind = Kind::none;
    double sourceGain = 1.0;     // soundtrack (ducked under a voice-over)
    double voiceOverGain = 1.0;  // voice-over
};

// None for a clip without a voice-over whose mix is the default, or whose
// render has no soundtrack to scale; volume without a voice-over; voiceOver
// with one (the soundtrack at the ducked gain, or left out when the render
// has none).
AudioMixPlan planAudioMix(const ClipRenderRequest& request, bool renderHasAudio);

// "temp_" + the output's file name, beside it: where the picture is rendered
// before the audio step writes the output.
QString audioMixScratchPath(const QString& outputPath);

// Writes `outputPath` from the rendered `scratchPath` by the plan, over
// `clipDuration` seconds. Throws the media engine's FFmpegError or
// core::CancelledError; the caller removes the scratch file.
void applyAudioMix(const AudioMixPlan& plan, const QString& scratchPath,
                   const ClipRenderRequest& request, double clipDuration,
                   const core::ProgressCallback& progress, const core::CancellationToken& token);

}  // namespace vantorel::render
