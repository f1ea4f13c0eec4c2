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

// What a finished export should hold, as the road that made it planned it.
// Its picture lasts between `pictureAtLeast` and `pictureAtMost` seconds (a
// clip at the end of a source may stop with its picture or with its file,
// which the padding of its sound can make a little longer), give or take a
// frame for each of the `stretches` joined end
// to end (cut plan stretches, montage segments, an intro and an outro: each
// ends on a whole frame). Its sound lasts `soundSeconds`, the part of it
// where the source, song, voice-over or bookend has sound; 0 when none has.
struct ExpectedLength {
    double pictureAtLeast = 0.0;
    double pictureAtMost = 0.0;  // below pictureAtLeast: pictureAtLeast
    int stretches = 1;
    double soundSeconds = 0.0;
    // The longest a frame of the source lasts (a variable-rate recording's
    // pauses), which its stretches may end as far off by as their own
    // frames; 0 when only the file's own rate counts.
    double sourceFrame = 0.0;

    // A plan of one stretch whose picture and sound both last `seconds`.
    static ExpectedLength whole(double seconds, int stretches = 1);
};

// The longest a frame of the MP4 or QuickTime file at `path` lasts, read
// from its index, at most half a second; 0 when it cannot be read (another
// container, a damaged index).
double longestFrame(const QString& path);

// Checks the video ffmpeg reported finished against its plan: it must read
// back as a video whose picture and sound are as long as `expected` says.
// Throws FFmpegError::exportDiskFull when it is short and its drive has no
// room left, else FFmpegError::exportIncomplete; a picture longer than the
// plan allows (a still held past its sound) throws exportWrongLength. Leaves
// the file where it is.
void verifyVideo(const QString& path, const ExpectedLength& expected);

}  // namespace vantorel::render::ExportFailure
