#pragma once

#include "media/ffmpeg_error.h"

#include <QString>
#include <QStringList>

// How an export that wrote a video tells the user it failed, and the check
// that a video it made is whole before it takes a name the user sees.
namespace vantorel::render::ExportFailure {

// The failure of a run that wrote an export, in the user's words: the
// disk-space sentence when ffmpeg's log names a full disk, "came out
// incomplete" for another failed write, the brand-kit sentence when one of
// `images` (the logo and overlays laid over the video) cannot be used; else
// `failure` itself.
media::FFmpegError translate(const media::FFmpegError& failure, const QStringList& images = {});

// Refuses, before ffmpeg is started on them, the images of `images` (the
// logo and overlays) that exist but cannot be laid over a video: throws
// FFmpegError::unusableImage with the brand-kit sentence for the first. A
// FIFO would otherwise hold ffmpeg until its time limit. Missing images are
// left to the render, which draws without them.
void refuseUnusableImages(const QStringList& images);

// Checks the video ffmpeg reported finished: it must read back as a video
// whose picture lasts `expectedSeconds` within a frame (up to
// `longestSeconds` when that is more: a clip at the end of a source whose
// sound outlasts its picture may run to either end), and whose sound is not
// much shorter. Throws FFmpegError::exportDiskFull when it is short and its
// drive has no room left, else FFmpegError::exportIncomplete; a picture
// longer than that (a still held past its sound) throws exportWrongLength.
// Leaves the file where it is.
void verifyVideo(const QString& path, double expectedSeconds, double longestSeconds = 0.0);

}  // namespace vantorel::render::ExportFailure
