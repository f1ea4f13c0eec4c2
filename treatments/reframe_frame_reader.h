#pragma once

#include "core/cancellation.h"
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

    // Width over height of the picture as shown.
    double aspect() const { return double(width) / double(height); }
};

// The source when it has a picture; nothing (logged) when it cannot be read.
// Throws core::CancelledError only.
std::optional<ReframeSource> openReframeSource(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());

// The frames at the given times (seconds on the source, ascending), handed to
// onFrame (index into `times`, frame) in order. Each is the first frame at or
// after its time. A frame that cannot be decoded (past the end, a damaged
// stretch) is missing from the calls; a failed run is logged. Throws
// core::CancelledError only.
void readFramesAt(const ReframeSource& source, const std::vector<double>& times,
                  const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                  const core::CancellationToken& token = core::CancellationToken::none());

// The ffmpeg select expression that keeps, for each time (seconds from the
// seek point, ascending), the first frame at or after it.
QString frameSelectExpression(const std::vector<double>& offsets);

// Times closer than this many frame intervals are read one run each, since
// one frame could answer two of them.
inline constexpr double kMinFramesBetweenTimes = 1.5;

}  // namespace vantorel::treatments
