#pragma once

#include "core/cancellation.h"
#include "media/media_probes.h"
#include "platform/image_frame.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Frames for the reframing analyses, read through the media engine's runner:
// one ffmpeg run for a whole series of frames, scaled down to what the
// detectors need (coordinates are normalised, so the size changes no result).
namespace vantorel::treatments {

// Frames are analysed at this width at most: the face cascade finds a head of
// a sixth of the picture's height at 640 × 360.
inline constexpr int kReframeFrameWidth = 640;

struct ReframeSource {
    QString path;
    int width = 0;  // as shown, after rotation
    int height = 0;
    double frameRate = 0.0;  // 0 when unknown
    media::MediaInfo info;   // the probe's, which plans how the picture is held

    // Width over height of the picture as shown.
    double aspect() const { return double(width) / double(height); }
};

// The source when it has a picture; nothing (logged) when it cannot be read.
// Throws core::CancelledError only.
std::optional<ReframeSource> openReframeSource(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());

// The frames at the given times (seconds on the source, ascending), handed to
// onFrame (index into `times`, frame) in order, from one ffmpeg run. Each is
// the picture on show at its time, as an export of that moment shows it: a
// slide shown since long before the time, never the next slide. Times within
// one frame of each other get the same frame. A frame that cannot be decoded
// (past the end, a damaged stretch) is missing from the calls; a failed run is
// logged. Throws core::CancelledError only.
void readFramesAt(const ReframeSource& source, const std::vector<double>& times,
                  const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                  const core::CancellationToken& token = core::CancellationToken::none());

// How that run reads `times`: it seeks to the first, repeats the picture at
// `rate` from there and keeps the ticks `ticks` names (ascending, distinct);
// `tickOf[i]` is the index in `ticks` of the tick that shows times[i].
struct HeldFrameReads {
    double seek = 0.0;
    double rate = 30.0;
    std::vector<int> ticks;
    std::vector<int> tickOf;
};

// The plan for `times` (ascending) at `rate` ticks a second (30 when not
// above 0): the seek to the first time (none at the file's start) and, for
// each time, the tick counted from the seek whose span holds it, which shows
// the frame on show at that time or one starting within the tick.
HeldFrameReads heldFrameReads(const std::vector<double>& times, double rate);

// The ffmpeg arguments of the run: raw BGR frames of the analysis size on
// standard output, one a kept tick.
QStringList frameReadArguments(const ReframeSource& source, const std::vector<double>& times);

// The ffmpeg select expression that keeps the ticks of `ticks`.
QString tickSelectExpression(const std::vector<int>& ticks);

}  // namespace vantorel::treatments
