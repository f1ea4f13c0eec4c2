// The export service against a bare ffmpeg run: a 60 s 1920x1080 30 fps
// source is exported as one 9:16 clip with burned-in captions through the
// service (the export sheet's road: naming, temporary file, render, brand
// steps, sidecars), and the same crop, scale and encode is run as one plain
// ffmpeg command with the same encoder settings. Prints both times and their
// ratio.
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "core/clip_framing.h"
#include "export/export_service.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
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
    QTemporaryDir dir;
    // A private data folder: the run touches no real brand kit or store.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    QGuiApplication app(argc, argv);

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

    core::Project project = core::Project::create(QStringLiteral("Bench"), source, kSeconds);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Bench clip");
    clip.startTime = 0.0;
    clip.endTime = kSeconds;
    core::ClipReframeData framing;
    framing.primaryCrop = crop;
    clip.cropRectJSON = framing.toJsonText();

    exporting::BatchExportRequest request;
    request.project = project;
    request.clips = {clip};
    request.captionsByClip.insert(clip.id, captionLines());
    request.settings.outputFolder = dir.filePath("exports");
    request.settings.sendNotification = false;
    request.settings.exportSRT = true;
    exporting::ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    const exporting::ExportService service(services);
    timer.restart();
    const exporting::ExportOutcome outcome = service.exportClips(request);
    const double serviceSeconds = timer.elapsed() / 1000.0;
    if (outcome.status != exporting::ExportStatus::completed) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.errorMessage));
        return 1;
    }

    std::printf("encoder: %s\n", qPrintable(profile.codecArguments.join(' ')));
    std::printf("bare ffmpeg crop+scale+encode:      %.2f s\n", bareSeconds);
    std::printf("export service, captions burned in: %.2f s\n", serviceSeconds);
    std::printf("ratio service/bare:                  %.3f (aim <= 1.3)\n",
                serviceSeconds / bareSeconds);
    return 0;
}
