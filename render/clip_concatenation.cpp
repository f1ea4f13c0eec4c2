/*
 * Builds one FFmpeg filter graph that brings each part to a common size, frame rate and sound
 * format, then runs it to join the parts. The main clip is probed for the frame size, while the
 * frame rate and codec come from the export settings. Each part adds one picture chain and one
 * sound chain, labelled by its index, and the concat filter takes them in playing order. A failed
 * length probe is logged and worked around; a failed size probe ends the join.
 */
#include "render/clip_concatenation.h"

#include "core/number_format.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/held_picture.h"
#include "media/media_logging.h"
#include "media/media_probes.h"

#include <algorithm>

namespace vantorel::render {

using media::appendUploadChain;
using media::EncodePurpose;
using media::EncoderProfile;
using media::encoderProfile;
using media::FFmpegError;
using media::probeDuration;
using media::probeHasAudioStream;
using media::probeVideoSize;
using media::runFFmpeg;
using media::VideoCodec;
using media::VideoSize;

namespace {

// Length of the silent stand-in for an input without sound. The last input
// may run long (the joined file is cut at its picture by "-shortest"); an
// earlier one must match its own length or it would stretch its segment.
double silenceLength(const QString& path, bool isLast) {
    // Zero means unknown: a probe that throws and one that reports no length both reach the
    // fallback below.
    double duration = 0.0;
    try {
        duration = probeDuration(path);
    } catch (const FFmpegError& error) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg] Duration probe failed for" << path << ":" << error.userMessage();
    }
    if (duration > 0) return duration;
    if (!isLast) {
        qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Unknown duration of silent input" << path;
    }
    return 3600.0;
}

}  // namespace

int concatenationFrameRate(int settingsFrameRate) {
    // Zero or less is tested first; std::max alone would turn it into 24 instead of 30.
    return settingsFrameRate <= 0 ? 30 : std::max(settingsFrameRate, 24);
}

void concatenateClips(const std::optional<QString>& intro, const QString& main,
                      const std::optional<QString>& outro, const QString& output,
                      const exporting::ExportSettings& settings,
                      const core::CancellationToken& token) {
    QStringList inputs;
    if (intro) inputs << *intro;
    inputs << main;
    if (outro) inputs << *outro;
    // Returns before anything is probed or written, so the caller must go on using the main file
    // itself as the result.
    if (inputs.size() < 2) return;

    const VideoSize size = probeVideoSize(main);
    const int fps = concatenationFrameRate(settings.frameRate);
    const VideoCodec codec =
        settings.codec == exporting::ExportCodec::h265 ? VideoCodec::h265 : VideoCodec::h264;
    const EncoderProfile profile = encoderProfile(codec, EncodePurpose::high);

    QStringList args{"-hide_banner", "-y"};
    // FFmpeg reads options by position, so these go in before the first input.
    args << profile.deviceArguments;
    QStringList parts;
    QString concatInputs;
    for (int i = 0; i < inputs.size(); ++i) {
        args << "-i" << inputs[i];
        // Each part's picture lasts as long as the part: where its picture
        // ends before its sound (an outro's music running on), its last
        // frame is held for the rest.
        media::HeldPicture held;
        // Set ahead of the probe, so a part whose probe throws still gets the common frame rate.
        held.rate = fps;
        try {
            held = media::planHeldPicture(media::probeMedia(inputs[i]), 0.0, fps);
        } catch (const FFmpegError& error) {
            qCWarning(lcFFmpeg).noquote()
                << "[FFmpeg] Length probe failed for" << inputs[i] << ":" << error.userMessage();
        }
        if (held.holdSeconds > 0.0) {
            qCInfo(lcFFmpeg).noquote()
                << QStringLiteral(
                       "[FFmpeg] Joined part %1 ends its picture before its sound: its "
                       "last frame is held for %2s")
                       .arg(i)
                       .arg(core::fixed(held.holdSeconds, 3));
        }
        // The concat filter needs equal frame sizes and pixel shapes, so each picture is fitted
        // inside the main clip's frame, centred with bars and given square pixels. A 320×180 intro
        // in a 180×320 frame shrinks to about 180×101, with some 109 rows of bar above and below.
        parts << QStringLiteral(
                     "[%1:v]%5,scale=%2:%3:force_original_aspect_ratio=decrease,pad=%2:%3:(ow-iw)/"
                     "2:(oh-ih)/2,setsar=1,format=yuv420p[bv%1]")
                     .arg(i)
                     .arg(size.width)
                     .arg(size.height)
                     .arg(media::heldPictureFilters(held));
        // Both branches end in 48 kHz stereo float sound under the same kind of label, so the
        // concat filter finds one sound chain for each part whichever branch ran.
        if (probeHasAudioStream(inputs[i])) {
            parts << QStringLiteral(
                         "[%1:a]aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=stereo,"
                         "aresample=async=1[ba%1]")
                         .arg(i);
        } else {
            const double length = silenceLength(inputs[i], i == inputs.size() - 1);
            parts << QStringLiteral(
                         "aevalsrc=0|0:s=48000:c=stereo,atrim=duration=%1,aformat=sample_fmts=fltp:"
                         "sample_rates=48000:channel_layouts=stereo[ba%2]")
                         .arg(core::fixed(length, 6))
                         .arg(i);
        }
        // The concat filter reads its inputs segment by segment, picture before sound: two parts
        // give [bv0][ba0][bv1][ba1].
        concatInputs += QStringLiteral("[bv%1][ba%1]").arg(i);
    }
    parts << concatInputs + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(inputs.size());
    // Runs before the chains are joined into one string, as it takes the list and returns the
    // label to map.
    const QString videoLabel = appendUploadChain(profile, parts, QStringLiteral("[v]"));
    args << "-filter_complex" << parts.join(';') << "-map" << videoLabel << "-map"
         << "[a]";
    args << profile.codecArguments;
    args << "-c:a"
         << "aac"
         << "-b:a"
         << "192k"
         << "-shortest"
         << "-y" << output;
    runFFmpeg({QStringLiteral("Joining the intro and outro"), {}}, args, std::nullopt, {}, token);
}

}  // namespace vantorel::render
