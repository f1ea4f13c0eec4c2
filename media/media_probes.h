#pragma once

#include "core/cancellation.h"
#include "media/mp4_sample_table.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Questions asked of a media file before an ffmpeg command is built. One
// ffprobe reading (probeMedia) answers them all; the small questions below
// are views of it with the fallbacks their callers rely on.
namespace vantorel::media {

struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};

// What ffprobe tells of a file. The picture fields describe the first video
// stream that is not cover art. A Matroska or WebM file that states no length
// at all (a browser's recording) has its lengths from where its last picture
// and sound packets end.
struct MediaInfo {
    double duration = 0.0;  // seconds: the container's, else the picture's; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;  // stored size of the picture
    int height = 0;
    int rotation = 0;  // degrees the picture is shown turned by
    // Nominal rate; the average one when the nominal rate is above any
    // camera's (240: a time base read as a rate); 0 when unknown.
    double frameRate = 0.0;
    QString videoCodec;  // ffprobe's codec names ("h264", "aac"); empty when absent
    QString audioCodec;
    double videoDuration = 0.0;  // the picture stream's own length; 0 when it does not say
    double audioDuration = 0.0;  // the first sound stream's own length; 0 when it does not say
    int audioSampleRate = 0;
    int audioChannels = 0;

    // How long the picture and the sound last: the stream's own length where
    // it says one, else the file's.
    double pictureSeconds() const { return videoDuration > 0.0 ? videoDuration : duration; }
    double soundSeconds() const { return audioDuration > 0.0 ? audioDuration : duration; }

    VideoSize storedSize() const { return {width, height}; }
    // The size as shown: width and height swap for a quarter turn.
    VideoSize displaySize() const;
};

// Reads the file with ffprobe. Throws FFmpegError (binaryNotFound when ffprobe
// is absent, processFailed with ffprobe's message when it cannot read the
// file) and core::CancelledError.
MediaInfo probeMedia(const QString& path,
                     const core::CancellationToken& token = core::CancellationToken::none());

// The reading of ffprobe's JSON ("-show_format -show_streams"); nullopt when
// the text is not such an object. Exposed for tests.
std::optional<MediaInfo> parseMediaInfo(const QByteArray& ffprobeJson);

// Pixel size of the first video stream as it is shown, turned by its rotation:
// the size of the picture ffmpeg's filters receive (ffmpeg turns the picture
// before them). ffprobe first; when ffprobe is absent or its answer unusable,
// ffmpeg's own description of the stream. Throws FFmpegError when ffprobe
// fails on the file or no size can be read.
VideoSize probeVideoSize(const QString& path);

// Whether the file has an audio stream; true when it cannot be told.
bool probeHasAudioStream(const QString& path);

// Container duration in seconds; 0 when unknown or ffprobe is absent.
// Throws FFmpegError when ffprobe fails on the file.
double probeDuration(const QString& path);

// True when the first video stream is one picture held over a sound track
// (a song with its cover, a talk with one slide): it holds one picture
// only, or a few (a copy made of one can have two) that last a small part
// of the sound under them, however their frames are timed. False when the
// file has no picture or the probe fails.
bool probeIsStillPicture(const QString& path);

// Nominal frame rate of the first video stream (as MediaInfo::frameRate); 30
// whenever it cannot be read.
double probeFrameRate(const QString& path);

// How the first video stream's frames are timed, read from its packets
// without decoding: the codec, the pixel format, the time base and every
// packet's presentation time in time-base units, sorted into presentation
// order.
struct VideoPacketTiming {
    QString codec;        // ffprobe's name ("h264")
    QString pixelFormat;  // "yuv420p"
    qint64 timeBaseNumerator = 0;
    qint64 timeBaseDenominator = 0;
    std::vector<qint64> presentationTimes;
    // When the times were read from an MP4 or QuickTime index: the file's
    // tracks; nullopt when they came from the packets.
    std::optional<MP4Tracks> tracks;
};

// Reads the packet timing: from an MP4 or QuickTime file's index when it
// holds the samples' times (a glance at the file), else from every packet with
// ffprobe (a read of the whole file). nullopt when a packet has no
// presentation time or the stream's time base is unreadable. Throws
// FFmpegError when ffprobe is absent or fails on the file, and
// core::CancelledError.
std::optional<VideoPacketTiming> probeVideoPacketTiming(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());
// The same from the packets alone, whatever the container.
std::optional<VideoPacketTiming> probeVideoPacketTimingFromPackets(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());
// The reading of that probe's CSV output ("stream,…" and "packet,…" lines).
// Exposed for tests.
std::optional<VideoPacketTiming> parseVideoPacketTiming(const QString& ffprobeCsv);

// True when the sorted presentation times lie on one even grid of `rate`
// frames per second: each time is within one tick of the first plus a whole
// number of frame intervals, and no frame is missing or doubled. A time base
// that holds the interval exactly thus needs every interval equal.
bool isEvenlySpaced(const VideoPacketTiming& timing, int rate);

// Reads the shown size from ffmpeg's input description: only a "Stream ...
// Video:" line counts, turned by the display matrix in that stream's side
// data. Exposed for tests.
std::optional<VideoSize> parseStreamSize(const QString& ffmpegDescription);

}  // namespace vantorel::media
