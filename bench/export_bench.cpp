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
//
// With "--source FILE" (and optionally "--out DIR") a clip of FILE (its first
// ten seconds, or the stretch "--start S --end E" gives in seconds of the
// file; an off-centre crop of the picture as shown) is exported through the
// service instead of the generated source. When FILE is stored
// turned (a rotate tag or a display matrix, as phones record), the same clip
// is also exported from a copy with the turn baked in, and a frame of each is
// compared: it prints their mean difference and ends with exit code 1 when
// the two exports show different regions.
#include "bench/bench_clock.h"
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "core/clip_framing.h"
#include "export/export_service.h"
#include "media/frame_grab.h"
#include "media/media_probes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace vantorel;

namespace {

constexpr double kSeconds = 60.0;
constexpr double kSourceClipSeconds = 10.0;
// Off the centre on both axes, so that a crop laid on the picture as stored
// instead of as shown lands on another region.
const core::CropRect kSourceCrop{0.1, 0.2, 0.5, 0.5};
// Mean difference per channel (0...255) below which two frames show the same
// region: the encodes differ by a few levels, another region by tens.
constexpr double kSameRegionLimit = 6.0;

exporting::ExportService benchService() {
    exporting::ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    return exporting::ExportService(services);
}

// A request to export one clip of `source` from `start` to `end` seconds,
// framed by `crop`, into `folder`; the project lasts `sourceSeconds`.
exporting::BatchExportRequest oneClipRequest(const QString& source, double start, double end,
                                             double sourceSeconds, const core::CropRect& crop,
                                             const QString& title, const QString& folder) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.startTime = start;
    clip.endTime = end;
    core::ClipReframeData framing;
    framing.primaryCrop = crop;
    clip.cropRectJSON = framing.toJsonText();
    exporting::BatchExportRequest request;
    request.project = core::Project::create(title, source, sourceSeconds);
    clip.projectId = request.project.id;
    request.clips = {exporting::ExportClip::of(clip)};
    request.settings.outputFolder = folder;
    request.settings.sendNotification = false;
    return request;
}

// Exports `source` from `start` to `end` seconds with `crop` into `folder`;
// the written video, or an empty text after printing the user's sentence.
QString exportOneClip(const QString& source, double start, double end, double sourceSeconds,
                      const core::CropRect& crop, const QString& title, const QString& folder) {
    exporting::BatchExportRequest request =
        oneClipRequest(source, start, end, sourceSeconds, crop, title, folder);
    request.settings.sendNotification = false;
    request.settings.openFolderAfterExport = false;
    const exporting::ExportOutcome outcome = benchService().exportClips(request);
    if (outcome.status != exporting::ExportStatus::completed || outcome.outputPaths.isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.errorMessage));
        return {};
    }
    return outcome.outputPaths.first();
}

// Mean difference per channel of two frames of one size; nullopt otherwise.
std::optional<double> meanDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return std::nullopt;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// The stretch of the source to export: from `start` (0 unless given) to
// `end` (ten seconds on unless given), within the source.
struct Stretch {
    std::optional<double> start;
    std::optional<double> end;
};

int exportSource(const QString& file, const QString& outFolder, const Stretch& stretch,
                 const QTemporaryDir& dir) {
    media::MediaInfo info;
    try {
        info = media::probeMedia(file);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(file), error.what());
        return 1;
    }
    const media::VideoSize shown = info.displaySize();
    std::printf("source: %s, %.2f s, stored %dx%d, rotation %d, shown %dx%d\n",
                qPrintable(QFileInfo(file).fileName()), info.duration, info.width, info.height,
                info.rotation, shown.width, shown.height);
    const double start = std::max(stretch.start.value_or(0.0), 0.0);
    const double end = std::min(stretch.end.value_or(start + kSourceClipSeconds), info.duration);
    const double seconds = end - start;
    if (!info.hasVideo || seconds < 0.5) {
        std::fprintf(stderr, "%s has no picture of at least 0.5 s to export from %.2f s\n",
                     qPrintable(file), start);
        return 1;
    }
    const QString folder = outFolder.isEmpty() ? dir.filePath("exports") : outFolder;
    QElapsedTimer timer;
    timer.start();
    const QString exported =
        exportOneClip(file, start, end, info.duration, kSourceCrop, "Source clip", folder);
    if (exported.isEmpty()) return 1;
    const media::VideoSize made = media::probeVideoSize(exported);
    std::printf("export service, %.1f s clip (%.2f-%.2f s): %.2f s\nwrote %s (%dx%d)\n", seconds,
                start, end, timer.elapsed() / 1000.0, qPrintable(exported), made.width,
                made.height);
    if (info.rotation % 360 == 0) {
        std::printf("the source is not stored turned: no baked copy to compare with\n");
        return 0;
    }

    const QString baked = dir.filePath("baked.mp4");
    if (!bench::runFFmpeg({"-hide_banner", "-v", "error", "-y", "-i", file, "-c:v", "libx264",
                           "-crf", "12", "-preset", "veryfast", "-c:a", "copy", baked}))
        return 1;
    const QString fromBaked =
        exportOneClip(baked, start, end, info.duration, kSourceCrop, "Baked clip", folder);
    if (fromBaked.isEmpty()) return 1;
    std::printf("wrote %s from a copy with the rotation baked in\n", qPrintable(fromBaked));
    QImage a;
    QImage b;
    try {
        a = media::extractThumbnailFrame(exported, seconds / 2.0);
        b = media::extractThumbnailFrame(fromBaked, seconds / 2.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frame not read: %s\n", error.what());
        return 1;
    }
    const auto difference = meanDifference(a, b);
    if (!difference) {
        std::printf("rotated source vs baked copy: frames of %dx%d and %dx%d: DIFFER\n", a.width(),
                    a.height(), b.width(), b.height());
        return 1;
    }
    const bool same = *difference < kSameRegionLimit;
    std::printf("rotated source vs baked copy: mean difference %.2f per channel (aim < %.0f): %s\n",
                *difference, kSameRegionLimit, same ? "same region" : "DIFFER");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both runs must use the same encoder: keep the software encoder.
    qputenv("VANTOREL_DISABLE_HW_ENCODE", "1");
    const QTemporaryDir& dir = bench::scratchFolder();
    // A private data folder: the run touches no real brand kit or store.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto valueOf = [&](const char* option) -> std::optional<QString> {
        const qsizetype at = arguments.indexOf(QLatin1String(option));
        if (at < 0) return std::nullopt;
        return at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const auto secondsOf = [&](const char* option, bool* bad) -> std::optional<double> {
        const auto text = valueOf(option);
        if (!text) return std::nullopt;
        bool number = false;
        const double value = text->toDouble(&number);
        if (!number || !std::isfinite(value) || value < 0.0) *bad = true;
        return value;
    };
    bool bad = false;
    const auto out = valueOf("--out");
    const auto sourceFile = valueOf("--source");
    const Stretch stretch{secondsOf("--start", &bad), secondsOf("--end", &bad)};
    if ((out && out->isEmpty()) || (sourceFile && sourceFile->isEmpty()) || bad ||
        ((stretch.start || stretch.end) && !sourceFile) ||
        (stretch.start && stretch.end && *stretch.end <= *stretch.start)) {
        std::fprintf(stderr,
                     "usage: export_bench [--out DIR] [--source FILE [--start S] [--end E]]\n"
                     "  S and E in seconds of FILE, E after S\n");
        return 2;
    }
    const QString outFolder = out.value_or(QString());
    if (sourceFile) return exportSource(*sourceFile, outFolder, stretch, dir);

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

    exporting::BatchExportRequest request =
        oneClipRequest(source, 0.0, kSeconds, kSeconds, crop, QStringLiteral("Bench clip"),
                       outFolder.isEmpty() ? dir.filePath("exports") : outFolder);
    request.captionsByClip.insert(request.clips.front().id, bench::minuteOfCaptionLines());
    request.settings.exportSRT = true;
    const exporting::ExportService service = benchService();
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
