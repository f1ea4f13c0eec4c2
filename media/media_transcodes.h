#pragma once

#include "core/cancellation.h"
#include "media/ffmpeg_runner.h"

#include <QString>

namespace vantorel::media {

// A constant-frame-rate master that was written.
struct CFRMasterResult {
    QString path;
    double frameRate = 30.0;  // 30 or 60
};

// 60 for a nominal rate of 50 or more, else 30 (NaN gives 30).
int cfrTargetRate(double nominalRate);

// Writes the full-resolution H.264 master at a constant 30 or 60 fps with the
// source audio copied, as "cfr_master_<UUID>.mp4" in the media folder.
// Throws the runner's FFmpegError unchanged.
CFRMasterResult makeCFRMaster(
    const QString& sourcePath, double durationSeconds, const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());

// Writes the editing proxy: H.264 + AAC, at most 854 wide, 30 fps, a keyframe
// every 15 frames. Runs with no clip duration, so ffmpeg may stay silent for
// 600 s before the run is ended. Throws the runner's FFmpegError unchanged.
void makeEditingProxy(const QString& sourcePath, const QString& outputPath,
                      const core::CancellationToken& token = core::CancellationToken::none());

// Throws FFmpegError::diskSpaceInsufficient when the volume of the home folder
// has fewer than `requiredBytes` available.
void availableDiskSpaceBytes(qint64 requiredBytes);
// The check itself, for a known available amount.
void checkDiskSpace(qint64 requiredBytes, qint64 availableBytes);

}  // namespace vantorel::media
