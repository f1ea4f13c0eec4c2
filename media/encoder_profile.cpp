/*
 * Builds the encoder part of an ffmpeg command line as plain data, in a software and a VAAPI
 * variant that share one quality table and one tag rule. A request that allows hardware first asks
 * the cached probe, which makes a tiny real encode on the render nodes in turn; without a usable
 * node it falls back to the software builder. A caller passes its filter chains through
 * appendUploadChain and maps the label that comes back, so the same code serves both variants. The
 * probe results are the state shared between calls, and a mutex guards them.
 */
#include "media/encoder_profile.h"

#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_logging.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace vantorel::media {

namespace {

// Three separate scales, not interchangeable: the same purpose needs a higher number for x265 than
// for x264. Lower means better quality and a larger file.
struct RateControl {
    int x264Crf;
    int x265Crf;
    int vaapiQp;
};

RateControl rateFor(EncodePurpose purpose) {
    switch (purpose) {
        case EncodePurpose::high:
            return {20, 24, 20};
        case EncodePurpose::medium:
            return {23, 28, 24};
        case EncodePurpose::low:
            return {28, 32, 30};
        case EncodePurpose::master:
            return {18, 22, 18};
        // Both builders give a proxy a bit rate before they would read this row. As a real CRF, 0
        // would ask libx264 for a lossless encode.
        case EncodePurpose::proxy:
            return {0, 0, 0};
    }
    return {20, 24, 20};
}

QStringList tagArguments(VideoCodec codec) {
    if (codec == VideoCodec::h265) return {"-tag:v", "hvc1"};
    return {};
}

// Encodes two generated black frames to the null muxer, so no file is written. The upload filter
// and encoder names must match those in encoderProfile, or the probe would vouch for a different
// pipeline.
bool testEncode(const QString& device, VideoCodec codec) {
    if (locateBinary(QStringLiteral("ffmpeg")).isEmpty()) return false;
    ToolRun run;
    run.purpose = {QStringLiteral("Trying the hardware encoder"), {}};
    run.arguments = {"-hide_banner",
                     "-v",
                     "error",
                     "-vaapi_device",
                     device,
                     "-f",
                     "lavfi",
                     "-i",
                     "color=c=black:s=128x128:d=0.2",
                     "-vf",
                     "format=nv12,hwupload",
                     "-c:v",
                     codec == VideoCodec::h265 ? "hevc_vaapi" : "h264_vaapi",
                     "-frames:v",
                     "2",
                     "-f",
                     "null",
                     "-"};
    run.totalTimeoutMs = 20000;
    try {
        return runTool(MediaTool::ffmpeg, run).succeeded();
    } catch (const FFmpegError& error) {
        qCInfo(lcFFmpeg).noquote()
            << "[FFmpeg] Hardware encoder not usable: " + error.userMessage();
        return false;
    }
}

std::optional<QString> findVaapiDevice(VideoCodec codec) {
    if (qEnvironmentVariable("VANTOREL_DISABLE_HW_ENCODE") == QLatin1String("1"))
        return std::nullopt;
    const QDir dri(QStringLiteral("/dev/dri"));
    if (!dri.exists()) return std::nullopt;
    // QDir::System is needed because render nodes are device files, which Qt leaves out of a plain
    // file listing. Sorted by name, renderD128 is tried before renderD129.
    const QStringList nodes = dri.entryList({QStringLiteral("renderD*")}, QDir::System, QDir::Name);
    for (const QString& node : nodes) {
        const QString device = dri.filePath(node);
        if (testEncode(device, codec)) {
            qCInfo(lcFFmpeg).noquote() << "[FFmpeg] VAAPI encoder available on" << device;
            return device;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> workingVaapiDevice(VideoCodec codec) {
    static std::mutex mutex;
    static std::map<VideoCodec, std::optional<QString>> probed;
    // Held during the probe as well, so a second thread waits for the answer instead of starting
    // its own test encodes.
    std::lock_guard lock(mutex);
    auto it = probed.find(codec);
    // A failed probe is stored as an empty optional and is not retried. The key is the codec
    // because a device may encode H.264 but not HEVC.
    if (it == probed.end()) it = probed.emplace(codec, findVaapiDevice(codec)).first;
    return it->second;
}

QString masterSoftwarePreset() {
    // Half veryfast's processor time for a master whose exported clips score
    // the same SSIM (within 0.001 on a talk, higher on a phone recording);
    // the file is about twice as large, within the room the import asks for.
    return QStringLiteral("ultrafast");
}

// For h265 and medium this gives libx265, preset veryfast, CRF 28, quiet x265 logging, yuv420p and
// the hvc1 tag.
EncoderProfile softwareEncoderProfile(VideoCodec codec, EncodePurpose purpose) {
    EncoderProfile profile;
    profile.encoder =
        codec == VideoCodec::h265 ? QStringLiteral("libx265") : QStringLiteral("libx264");
    profile.codecArguments = {
        "-c:v", profile.encoder, "-preset",
        purpose == EncodePurpose::master ? masterSoftwarePreset() : QStringLiteral("veryfast")};
    if (purpose == EncodePurpose::proxy) {
        profile.codecArguments << "-b:v"
                               << "1500k"
                               << "-maxrate"
                               << "2000k"
                               << "-bufsize"
                               << "3000k";
    } else {
        const RateControl rate = rateFor(purpose);
        profile.codecArguments << "-crf"
                               << QString::number(codec == VideoCodec::h265 ? rate.x265Crf
                                                                            : rate.x264Crf);
    }
    // x265 has its own logger, which ffmpeg's log level does not silence.
    if (codec == VideoCodec::h265)
        profile.codecArguments << "-x265-params"
                               << "log-level=error";
    // Without a fixed pixel format a 4:4:4 source would stay 4:4:4, which many players cannot
    // decode.
    profile.codecArguments << "-pix_fmt"
                           << "yuv420p" << tagArguments(codec);
    return profile;
}

EncoderProfile encoderProfile(VideoCodec codec, EncodePurpose purpose, bool allowHardware) {
    if (!allowHardware) return softwareEncoderProfile(codec, purpose);
    const auto device = workingVaapiDevice(codec);
    if (!device) return softwareEncoderProfile(codec, purpose);

    EncoderProfile profile;
    profile.hardware = true;
    profile.encoder =
        codec == VideoCodec::h265 ? QStringLiteral("hevc_vaapi") : QStringLiteral("h264_vaapi");
    profile.deviceArguments = {"-vaapi_device", *device};
    // VAAPI encoders read frames from GPU memory, so frames are converted to nv12 and uploaded
    // first. That also settles the pixel format, hence no "-pix_fmt" below.
    profile.uploadFilter = QStringLiteral("format=nv12,hwupload");
    profile.codecArguments = {"-c:v", profile.encoder};
    if (purpose == EncodePurpose::proxy) {
        profile.codecArguments << "-b:v"
                               << "1500k";
    } else {
        profile.codecArguments << "-qp" << QString::number(rateFor(purpose).vaapiQp);
    }
    profile.codecArguments << tagArguments(codec);
    return profile;
}

// With "[v]" and a hardware profile this adds "[v]format=nv12,hwupload[venc]" and returns
// "[venc]". The output label is fixed, so a graph has room for one such call.
QString appendUploadChain(const EncoderProfile& profile, QStringList& chains,
                          const QString& label) {
    if (profile.uploadFilter.isEmpty()) return label;
    chains << label + profile.uploadFilter + QStringLiteral("[venc]");
    return QStringLiteral("[venc]");
}

}  // namespace vantorel::media
