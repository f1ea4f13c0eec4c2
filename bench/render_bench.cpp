// Clip render against a bare ffmpeg run: a 60 s 1920x1080 30 fps source is
// rendered to a 1080x1920 clip with burned-in captions, and the same crop,
// scale and encode is run as one plain ffmpeg command with the same encoder
// settings. Prints both times and their ratio.
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
#include "render/clip_render_service.h"
#include "render/filter_graph_builders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantorel;

namespace {

constexpr double kSeconds = 60.0;

bool run(const QStringList& arguments) {
    return bench::runFFmpeg(arguments);
}

captions::CaptionLines captionLines() {
    return bench::minuteOfCaptionLines();
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both runs must use the same encoder: keep the software encoder.
    qputenv("VANTOREL_DISABLE_HW_ENCODE", "1");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    const QString source = dir.filePath("source.mp4");
    std::printf("Making a %.0f s 1920x1080 30 fps source...\n", kSeconds);
    if (!run({"-hide_banner",
              "-v",
              "error",
              "-y",
              "-f",
              "lavfi",
              "-i",
              QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(kSeconds),
              "-f",
              "lavfi",
              "-i",
              QString("sine=frequency=330:sample_rate=48000:duration=%1").arg(kSeconds),
              "-c:v",
              "libx264",
              "-preset",
              "veryfast",
              "-pix_fmt",
              "yuv420p",
              "-c:a",
              "aac",
              "-shortest",
              source})) {
        return 1;
    }

    const core::CropRect crop{0.341796875, 0.0, 0.31640625, 1.0};
    const media::EncoderProfile profile =
        media::encoderProfile(media::VideoCodec::h264, media::EncodePurpose::high);

    QElapsedTimer timer;
    timer.start();
    QStringList bare{
        "-hide_banner",
        "-v",
        "error",
        "-y",
        "-i",
        source,
        "-vf",
        render::cropFilter(crop, 1920, 1080) + ",scale=1080:1920:flags=lanczos,format=yuv420p"};
    bare << profile.codecArguments << "-threads"
         << "0"
         << "-c:a"
         << "aac"
         << "-b:a"
         << "192k" << dir.filePath("bare.mp4");
    if (!run(bare)) return 1;
    const double bareSeconds = timer.elapsed() / 1000.0;

    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = kSeconds;
    request.crop = crop;
    request.captions = captionLines();
    request.outputPath = dir.filePath("clip.mp4");
    timer.restart();
    try {
        render::exportClip(request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render failed: %s\n", error.what());
        return 1;
    }
    const double renderSeconds = timer.elapsed() / 1000.0;

    std::printf("encoder: %s\n", qPrintable(profile.codecArguments.join(' ')));
    std::printf("bare ffmpeg crop+scale+encode: %.2f s\n", bareSeconds);
    std::printf("clip render with captions:     %.2f s\n", renderSeconds);
    std::printf("ratio render/bare:              %.3f (aim <= 1.3)\n", renderSeconds / bareSeconds);
    return 0;
}
