#pragma once

#include "core/cancellation.h"
#include "platform/image_frame.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Decoded pictures and sound for the scanners, read from ffmpeg pipes through
// the media engine's runner: raw frames at the rate and size a scanner needs
// (the stream's rotation applied), mono float PCM at the rate asked.
namespace vantorel::analysis {

// What the scanners need to know about a file before decoding it.
struct MediaInfo {
    double duration = 0.0;  // seconds; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;  // displayed size, after rotation
    int height = 0;
};

// The media engine's probe (media::probeMedia), kept to what the scanners
// use. Throws AnalysisError when ffprobe is missing or cannot read the file.
MediaInfo probeMedia(const QString& path,
                     const core::CancellationToken& token = core::CancellationToken::none());

// A regular grid of decoded frames: ffmpeg's fps filter at `fps`, of which
// the frames whose index n has (n mod period) < keepPerPeriod are kept.
// Frame n of the fps filter shows time n / fps.
struct FrameGrid {
    double fps = 1.0;
    int period = 1;
    int keepPerPeriod = 1;

    // Time in seconds of the j-th kept frame.
    double timeOfKept(int keptIndex) const;
};

struct FrameRequest {
    FrameGrid grid;
    int maxWidth = 256;  // frames are scaled down to this width (never up)
    int maxHeight = 0;   // and, when above 0, to this height
    platform::PixelFormat format = platform::PixelFormat::Bgr24;
};

// Decoded frame size for a display size and the limits of a request: aspect
// kept, both sides even, never larger than the source.
std::pair<int, int> scaledFrameSize(int width, int height, int maxWidth, int maxHeight);

// Frames at chosen times taken from a full read's own decode, beside the
// grid's frames, so a handful of samples costs no seek of its own. For each
// time the read gives the first decoded frame at or after it (the frame a
// seek to that time gives) when that frame is at most `tolerance` seconds
// after it, scaled to the limits as grabFrames scales. `frames` holds one
// entry per time once the read is done, nothing where the read gave none
// (the time is past the end or its frame too far after it, or the decoder
// of its stretch failed before it).
struct StillFrames {
    std::vector<double> times;  // seconds, ascending
    int maxWidth = 0;
    int maxHeight = 0;
    platform::PixelFormat format = platform::PixelFormat::Bgr24;
    double tolerance = 0.15;

    std::vector<std::optional<platform::ImageFrame>> frames;

    // Every time has its frame.
    bool complete() const;
};

// Streams the kept frames of the grid to onFrame (kept index, time, frame) on
// the calling thread, reusing one frame buffer. Returns the number of frames.
// Throws AnalysisError when ffmpeg is missing, the file has no picture,
// ffmpeg fails before delivering any frame or the stills cannot be written
// for want of disk space (the full-disk sentence); CancelledError when
// cancelled. With `stills` the same decode also gives those frames.
int readFrames(const QString& path, const MediaInfo& info, const FrameRequest& request,
               const std::function<void(int, double, const platform::ImageFrame&)>& onFrame,
               const core::CancellationToken& token = core::CancellationToken::none(),
               StillFrames* stills = nullptr);

// How readFramesInParts splits the picture: stretches of `seconds` rounded
// up to whole grid periods (so the same video is always cut at the same
// times), `decoders` of them read at once. With startAtKeyFrames each
// stretch after the first starts instead on the first period at or after the
// key frame before its planned start (one short ffprobe run finds them), so
// its decoder does not decode the frames from that key frame on for nothing.
struct FrameParts {
    double seconds = 120.0;
    int decoders = 1;
    bool startAtKeyFrames = true;
};

// Below this a stretch's seek and start (a decoder of its own, and up to a
// period decoded for nothing) costs more than reading it beside the others
// wins.
inline constexpr double kShortestFrameStretchSeconds = 20.0;

// How a full read of a picture `duration` seconds long is split on a process
// that may run on `cores` cores: a stretch for every core, each read by its
// own decoder, none shorter than kShortestFrameStretchSeconds; one stretch
// (the plain read) on one core or when the length is unknown.
FrameParts framePartsFor(double duration, int cores);

// The kept frames of the grid as readFrames gives them (the same frames, the
// same indices and times), the picture read as stretches side by side, each
// by its own single-threaded ffmpeg run: one decoder cannot spread a stream of
// frames that each depend on the last over many cores, several stretches can.
// onFrame is called from several threads at once and must be thread-safe.
// A stretch that stops early leaves its other frames out (logged; a full disk
// stops the read, as readFrames says); the read fails only when no frame at
// all can be decoded. One decoder, or a video of
// one stretch, is read as readFrames reads it, on the calling thread. With
// `stills` each stretch's decoder also gives the frames of the times that
// fall in its stretch (and the next stretch's decoder the first frame of its
// stretch for a time just before it), written by ffmpeg as a second output
// into a private scratch folder and read back when the stretch is done.
int readFramesInParts(const QString& path, const MediaInfo& info, const FrameRequest& request,
                      const FrameParts& parts,
                      const std::function<void(int, double, const platform::ImageFrame&)>& onFrame,
                      const core::CancellationToken& token = core::CancellationToken::none(),
                      StillFrames* stills = nullptr);

// One frame near `time` (seconds): nothing when it cannot be decoded.
std::optional<platform::ImageFrame> grabFrame(
    const QString& path, const MediaInfo& info, double time, int maxWidth, int maxHeight,
    platform::PixelFormat format,
    const core::CancellationToken& token = core::CancellationToken::none());

// Frames near several times from one ffmpeg run that seeks to each (cheaper
// than decoding the whole video for a handful of samples). Frames come back in
// the order of `times`; a time past the end gives fewer frames, never a gap
// filled with another one. Throws AnalysisError when ffmpeg fails before
// delivering any frame; CancelledError.
std::vector<platform::ImageFrame> grabFrames(
    const QString& path, const MediaInfo& info, const std::vector<double>& times, int maxWidth,
    int maxHeight, platform::PixelFormat format,
    const core::CancellationToken& token = core::CancellationToken::none());

// Streams the first audio stream as mono 32-bit float samples at sampleRate to
// onSamples (pointer, count). Throws AnalysisError when ffmpeg is missing or
// fails; CancelledError when cancelled. A file without sound delivers nothing.
void streamPcm(const QString& path, int sampleRate,
               const std::function<void(const float*, std::size_t)>& onSamples,
               const core::CancellationToken& token = core::CancellationToken::none());

// All samples at once (see streamPcm). With `expectedSeconds` (the file's
// length) the buffer is sized for that much sound and a little more at the
// start; sound running past it grows the buffer a few seconds at a time,
// never to twice what it holds.
std::vector<float> readPcm(const QString& path, int sampleRate,
                           const core::CancellationToken& token = core::CancellationToken::none(),
                           double expectedSeconds = 0.0);

// ---- Request-time rules, plain so they can be checked without video ----

// N requested times duration / N × i, i = 0 ... N - 1.
std::vector<double> evenlySpacedTimes(double duration, int count);

// For each requested time, the index of the nearest grid time within the
// tolerance (inclusive), or nothing. Grid times ascend.
std::vector<std::optional<int>> matchRequestsToGrid(const std::vector<double>& requested,
                                                    const std::vector<double>& gridTimes,
                                                    double tolerance);

// The kept grid times of a grid below `duration`.
std::vector<double> gridTimesBelow(const FrameGrid& grid, double duration);

}  // namespace vantorel::analysis
