// The export service against a bare ffmpeg run: a 60 s 1920x1080 30 fps
// source is exported as one 9:16 clip with burned-in captions through the
// service (the export sheet's road: naming, temporary file, render, brand
// steps, sidecars), and the same crop, scale and encode is run as one plain
// ffmpeg command with the same encoder settings. Prints both times and their
// ratio.
//
// With "--out DIR" the clip is exported into DIR through the service alone
// (no bare run): it prints the time and the files made, or the user's
// sentence on standard error with exit code 1 when the export fails (a full
// disk, a folder that cannot be written).
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "core/clip_framing.h"
#include "export/export_service.h"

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
    QTemporaryDir dir;
    // A private data folder: the run touches no real brand kit or store.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype outAt = arguments.indexOf(QStringLiteral("--out"));
    if (outAt >= 0 && outAt + 1 >= arguments.size()) {
        std::fprintf(stderr, "usage: export_bench [--out DIR]\n");
        return 2;
    }
    const QString outFolder = outAt >= 0 ? arguments.at(outAt + 1) : QString();

    const QString source = dir.filePath("source.mp4");
    if (!bench::makeSource(source, kSeconds)) return 1;
    const core::CropRect crop{0.341796875, 0.0, 0.31640625, 1.0};
    double bareSeconds = 0.0;
    if (outFolder.isEmpty()) {
        const auto bare = bench::bareVerticalEncode(source, crop, dir.filePath("bare.mp4"));
        if (!bare) return 1;
        bareSeconds = *bare;
    }

    QElapsedTimer timer;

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
    request.captionsByClip.insert(clip.id, bench::minuteOfCaptionLines());
    request.settings.outputFolder = outFolder.isEmpty() ? dir.filePath("exports") : outFolder;
    request.settings.sendNotification = false;
    request.settings.exportSRT = true;
    exporting::ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    const exporting::ExportService service(services);
    timer.start();
    const exporting::ExportOutcome outcome = service.exportClips(request);
    const double serviceSeconds = timer.elapsed() / 1000.0;
    if (outcome.status != exporting::ExportStatus::completed) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.errorMessage));
        return 1;
    }
    if (!outFolder.isEmpty()) {
        std::printf("export service, captions burned in: %.2f s\n", serviceSeconds);
        for (const QString& path : outcome.outputPaths + outcome.sidecarPaths)
            std::printf("wrote %s\n", qPrintable(path));
        return 0;
    }

    std::printf("encoder: %s\n", qPrintable(bench::encoderProfile().codecArguments.join(' ')));
    std::printf("bare ffmpeg crop+scale+encode:      %.2f s\n", bareSeconds);
    std::printf("export service, captions burned in: %.2f s\n", serviceSeconds);
    std::printf("ratio service/bare:                  %.3f (aim <= 1.3)\n",
                serviceSeconds / bareSeconds);
    return 0;
}
