#pragma once

#include <QString>

#include <optional>

// Questions asked of a media file before an ffmpeg command is built.
namespace vantorel::media {

struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};

// Pixel size of the first video stream. ffprobe first; when ffprobe is absent
// or its answer unusable, ffmpeg's own description of the stream line.
// Throws FFmpegError when ffprobe fails on the file or no size can be read.
VideoSize probeVideoSize(const QString& path);

// Whether the file has an audio stream; true when it cannot be told.
bool probeHasAudioStream(const QString& path);

// Container duration in seconds; 0 when unknown or ffprobe is absent.
// Throws FFmpegError when ffprobe fails on the file.
double probeDuration(const QString& path);

// Nominal frame rate of the first video stream; 30 whenever it cannot be read.
double probeFrameRate(const QString& path);

// Reads the size from ffmpeg's input description: only a "Stream ... Video:"
// line counts. Exposed for tests.
std::optional<VideoSize> parseStreamSize(const QString& ffmpegDescription);

}  // namespace vantorel::media
