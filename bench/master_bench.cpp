// The constant-frame-rate master's software encode under three libx264
// presets, on a 1080p talk and on a phone-style variable-rate 1080p
// recording: for each preset the master's wall and processor seconds and its
// size, and the SSIM of a clip exported from the master against the same
// clip exported from the source. Ends with the fastest preset (least wall
// time over both sources) whose SSIM stays within 0.005 of veryfast's on
// both.
//
//   master_bench [--keep DIR] [--talk FILE] [--seconds N]
//
// --keep DIR     keeps the generated sources, masters and clips in DIR (and
//                reuses the sources there); by default a temporary folder.
// --talk FILE    the talk to encode (its first N seconds are cut out by
//                stream copy); by default a 1080p 30-fps test picture with a
//                spoken track is generated.
// --seconds N    length of both sources (default 120).
//
// The clip is the export road's own: a 9:16 crop of 30 s from the middle of
// the source, rendered by the export service.
#include "bench/bench_clock.h"
#include "core/clip_framing.h"
#include "export/export_service.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
#include "media/media_transcodes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sched.h>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace vantorel;

namespace {

const QStringList kPresets{QStringLiteral("ultrafast"), QStringLiteral("superfast"),
                           QStringLiteral("veryfast")};
constexpr double kClipSeconds = 30.0;
constexpr double kSsimTolerance = 0.005;

bool ffmpeg(const QString& what, const QStringList& args) {
    try {
        media::runFFmpeg({what, {}}, args);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(what), e.what());
        return false;
    }
}

// A phone's recording: a noisy moving picture whose frame intervals wander
// around 1/30 s (and now and then a frame is dropped), AAC stereo sound.
QString makePhoneRecording(const QDir& folder, int seconds) {
    const QString path = folder.filePath(QStringLiteral("phone_vfr_%1s_1080p.mp4").arg(seconds));
    if (QFileInfo::exists(path)) return path;
    std::printf("generating a %d-s variable-rate 1080p recording…\n", seconds);
    std::fflush(stdout);
    const QString picture = QStringLiteral(
                                "testsrc2=s=1920x1080:r=30:d=%1,noise=alls=10:allf=t,"
                                "select='not(eq(mod(n\\,41)\\,7))',"
                                "settb=1/90000,setpts='floor((N/30+0.006*sin(N*0.9))/TB)'")
                                .arg(seconds);
    if (!ffmpeg(QStringLiteral("Making the phone recording"),
                {"-y", "-v", "error", "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                 QStringLiteral("sine=frequency=300:sample_rate=48000:duration=%1").arg(seconds),
                 "-ac", "2",
                 // The encoder keeps the wandering times only on a fine time base.
                 "-enc_time_base", "1/90000", "-fps_mode", "passthrough", "-video_track_timescale",
                 "90000", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt",
                 "yuv420p", "-c:a", "aac", "-b:a", "128k", "-shortest", path}))
        return {};
    return path;
}

// The talk: the given file's first `seconds`, or a generated 1080p test
// picture at 30 fps with a tone.
QString makeTalk(const QDir& folder, const QString& given, int seconds) {
    const QString path = folder.filePath(QStringLiteral("talk_%1s_1080p.mp4").arg(seconds));
    if (QFileInfo::exists(path)) return path;
    std::printf("making a %d-s 1080p talk…\n", seconds);
    std::fflush(stdout);
    if (!given.isEmpty()) {
        if (!ffmpeg(QStringLiteral("Cutting the talk"),
                    {"-y", "-v", "error", "-i", given, "-t", QString::number(seconds), "-c", "copy",
                     path}))
            return {};
        return path;
    }
    if (!ffmpeg(QStringLiteral("Making the talk"),
                {"-y",
                 "-v",
                 "error",
                 "-f",
                 "lavfi",
                 "-i",
                 QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1").arg(seconds),
                 "-f",
                 "lavfi",
                 "-i",
                 QStringLiteral("sine=frequency=220:duration=%1").arg(seconds),
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-pix_fmt",
                 "yuv420p",
                 "-c:a",
                 "aac",
                 "-shortest",
                 path}))
        return {};
    return path;
}

exporting::ExportService benchService() {
    exporting::ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    return exporting::ExportService(services);
}

// The export road's clip of [start, start + 30 s) of `source`, cropped to 9:16.
QString exportClip(const QString& source, double start, const QString& title,
                   const QString& folder) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.startTime = start;
    clip.endTime = start + kClipSeconds;
    core::ClipReframeData framing;
    framing.primaryCrop = core::CropRect{0.341, 0.0, 0.316, 1.0};
    clip.cropRectJSON = framing.toJsonText();
    exporting::BatchExportRequest request;
    request.project = core::Project::create(title, source, start + kClipSeconds);
    clip.projectId = request.project.id;
    request.clips = {exporting::ExportClip::of(clip)};
    request.settings.outputFolder = folder;
    request.settings.sendNotification = false;
    request.settings.openFolderAfterExport = false;
    request.burnInCaptions = false;
    const exporting::ExportOutcome outcome = benchService().exportClips(request);
    if (outcome.status != exporting::ExportStatus::completed || outcome.outputPaths.isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.errorMessage));
        return {};
    }
    return outcome.outputPaths.first();
}

std::optional<double> ssim(const QString& a, const QString& b) {
    const QString out = media::runFFmpegCapturingOutput(
        {QStringLiteral("Comparing the clips"), {}},
        {"-i", a, "-i", b, "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-"}, true);
    static const QRegularExpression all(QStringLiteral("All:([0-9.]+)"));
    const auto match = all.match(out);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
}

struct Row {
    QString preset;
    double wall = 0.0;
    double cpu = 0.0;
    double megabytes = 0.0;
    double ssim = 0.0;
};

std::optional<std::vector<Row>> benchSource(const QString& name, const QString& source,
                                            double seconds, const QDir& work) {
    const double start = std::max(0.0, seconds / 2.0 - kClipSeconds / 2.0);
    const QString reference = exportClip(source, start, name + QStringLiteral(" from source"),
                                         work.filePath(QStringLiteral("clips_") + name));
    if (reference.isEmpty()) return std::nullopt;
    std::vector<Row> rows;
    for (const QString& preset : kPresets) {
        media::EncoderProfile profile =
            media::softwareEncoderProfile(media::VideoCodec::h264, media::EncodePurpose::master);
        const qsizetype at = profile.codecArguments.indexOf(QStringLiteral("-preset"));
        profile.codecArguments[at + 1] = preset;
        const QString master = work.filePath(QStringLiteral("master_%1_%2.mp4").arg(name, preset));
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = bench::cpuSeconds();
        media::CFRMasterPlan plan = media::planCFRMaster(source);
        plan.targetRate = 30;
        if (!ffmpeg(QStringLiteral("Encoding the master"),
                    media::cfrMasterEncodeArguments(source, master, plan, profile)))
            return std::nullopt;
        Row row;
        row.preset = preset;
        row.wall = double(clock.elapsed()) / 1000.0;
        row.cpu = bench::cpuSeconds() - cpuBefore;
        row.megabytes = double(QFileInfo(master).size()) / 1e6;
        const QString clip =
            exportClip(master, start, QStringLiteral("%1 from %2 master").arg(name, preset),
                       work.filePath(QStringLiteral("clips_") + name));
        if (clip.isEmpty()) return std::nullopt;
        const auto value = ssim(clip, reference);
        if (!value) return std::nullopt;
        row.ssim = *value;
        rows.push_back(row);
        std::printf("  %-9s %8.2f s wall %8.1f cpu s %9.1f MB  SSIM %.5f\n", qPrintable(preset),
                    row.wall, row.cpu, row.megabytes, row.ssim);
        std::fflush(stdout);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QString keep;
    QString talk;
    int seconds = 120;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc)
            keep = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == QLatin1String("--talk") && i + 1 < argc)
            talk = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == QLatin1String("--seconds") && i + 1 < argc)
            seconds = std::max(40, QString::fromLocal8Bit(argv[++i]).toInt());
        else {
            std::fprintf(stderr, "usage: %s [--keep DIR] [--talk FILE] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    const QTemporaryDir& temporary = bench::scratchFolder();
    if (!keep.isEmpty() && !QDir().mkpath(keep)) return 2;
    const QDir work(keep.isEmpty() ? temporary.path() : keep);
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QGuiApplication app(argc, argv);

    const QString talkSource = makeTalk(work, talk, seconds);
    const QString phoneSource = makePhoneRecording(work, seconds);
    if (talkSource.isEmpty() || phoneSource.isEmpty()) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    std::printf("master encodes in software (libx264) at 30 fps, %d s of 1080p each, %d core(s)\n",
                seconds, cores);
    std::map<QString, std::vector<Row>> results;
    for (const auto& [name, source] :
         {std::pair{QStringLiteral("talk"), talkSource}, {QStringLiteral("phone"), phoneSource}}) {
        std::printf("\n%s (%s):\n", qPrintable(name), qPrintable(QFileInfo(source).fileName()));
        const auto rows = benchSource(name, source, seconds, work);
        if (!rows) return 1;
        results[name] = *rows;
    }
    // The fastest preset (least wall time over both sources) whose SSIM stays
    // within the tolerance of veryfast's on every source.
    QString chosen = kPresets.last();
    std::optional<double> chosenWall;
    for (const QString& preset : kPresets) {
        bool good = true;
        double wall = 0.0;
        for (const auto& [name, rows] : results) {
            const Row& reference = rows.back();
            for (const Row& row : rows) {
                if (row.preset != preset) continue;
                wall += row.wall;
                if (row.ssim < reference.ssim - kSsimTolerance) good = false;
            }
        }
        std::printf("%-9s over both sources: %.2f s wall%s\n", qPrintable(preset), wall,
                    good ? "" : " (SSIM too low)");
        if (good && (!chosenWall || wall < *chosenWall)) {
            chosen = preset;
            chosenWall = wall;
        }
    }
    std::printf(
        "\nfastest preset within %.3f SSIM of veryfast on both sources: %s "
        "(the master uses %s)\n",
        kSsimTolerance, qPrintable(chosen), qPrintable(media::masterSoftwarePreset()));
    return 0;
}
