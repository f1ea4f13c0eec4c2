// Clip render against a bare ffmpeg run: a 60 s 1920x1080 30 fps source is
// rendered to a 1080x1920 clip with burned-in captions, and the same crop,
// scale and encode is run as one plain ffmpeg command with the same encoder
// settings. Prints both times and their ratio.
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "render/clip_render_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantorel;

namespace {

constexpr double kSeconds = 60.0;

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both runs must use the same encoder: keep the software encoder.
    qputenv("VANTOREL_DISABLE_HW_ENCODE", "1");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    const QString source = dir.filePath("source.mp4");
    if (!bench::makeSource(source, kSeconds)) return 1;
    const core::CropRect crop{0.341796875, 0.0, 0.31640625, 1.0};
    const auto bare = bench::bareVerticalEncode(source, crop, dir.filePath("bare.mp4"));
    if (!bare) return 1;
    const double bareSeconds = *bare;

    QElapsedTimer timer;

    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = kSeconds;
    request.crop = crop;
    request.captions = bench::minuteOfCaptionLines();
    request.outputPath = dir.filePath("clip.mp4");
    timer.start();
    try {
        render::exportClip(request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render failed: %s\n", error.what());
        return 1;
    }
    const double renderSeconds = timer.elapsed() / 1000.0;

    std::printf("encoder: %s\n", qPrintable(bench::encoderProfile().codecArguments.join(' ')));
    std::printf("bare ffmpeg crop+scale+encode: %.2f s\n", bareSeconds);
    std::printf("clip render with captions:     %.2f s\n", renderSeconds);
    std::printf("ratio render/bare:              %.3f (aim <= 1.3)\n", renderSeconds / bareSeconds);
    return 0;
}
