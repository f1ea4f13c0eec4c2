// What a picture that stays on screen costs on every road that reads a
// source: a 1080p lecture as slide tools and ffmpeg's concat make one (three
// 1920x1080 pictures of five minutes each, the last one short frame at the
// picture stream's end, over fifteen minutes of talk), and as the floor a
// moving 1080p talk of the same length. On each, through the product's own
// functions:
//
//   - the frame grab of the import card, at 4:00 (extractThumbnailFrame);
//   - the clip thumbnail's grab at 4:00 (extractPreviewFrame);
//   - a clip exported by the export service from the source, no master,
//     3:30-4:30, and the same clip with a brand kit outro joined after it
//     (a 1080p slide outro: one frame over 20 s of music);
//   - the constant-frame-rate master (makeCFRMaster): also its picture's
//     length against the source's, and which slide its frame at 12:00 shows
//     (decoded as a player shows it: no frame when its picture ended before);
//   - a 60-s Talking Head montage as the montage sheet plans and exports it,
//     at the export settings' defaults.
//
// Each road runs in a process of its own (this program again, started
// through the process runner), so that a road's figures are its own. Its
// line gives the road, "peak": the peak resident memory of that process and
// all its children (ffmpeg, ffprobe) together, in MB, and the road's wall
// time. The peak is the largest sum of their resident sets seen at once,
// read from /proc every 10 ms, and never less than the largest high-water
// mark a single one of them reached (the kernel's own figure: the road
// process's VmHWM and getrusage(RUSAGE_CHILDREN) ru_maxrss, which is the
// largest of any one child, not their sum); both are printed.
//
//   held_picture_bench [--lecture FILE] [--floor FILE] [--no-floor] [--only ROAD,...]
//
// ROAD: grab, preview, clip, outro, master, montage (all unless --only).
//
// The lecture (about 15 s to make) and the moving floor (about 80 s on 15
// cores, 1.3 GB) are made once into ~/.cache/vantorel-bench and reused; the
// roads of both then take some seven minutes. Hardware encoding is
// off, so that figures compare across machines.
#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "bench/bench_montage.h"
#include "bench/tree_memory.h"
#include "brandkit/brand_kit.h"
#include "core/clip_framing.h"
#include "core/database_service.h"
#include "core/process_runner.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "export/export_service.h"
#include "media/ffmpeg_error.h"
#include "media/frame_grab.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"
#include "media/thumbnail_cache.h"
#include "montage/montage_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

using namespace vantorel;

namespace {

constexpr int kSlideSeconds = 300;
constexpr int kTalkSeconds = 900;
constexpr double kGrabAt = 240.0;
constexpr double kClipStart = 210.0;
constexpr double kClipEnd = 270.0;
constexpr double kMasterFrameAt = 720.0;
constexpr int kOutroSoundSeconds = 20;

struct Slide {
    const char* name;
    QColor colour;
};
const Slide kSlides[] = {{"the first slide", QColor(200, 50, 50)},
                         {"the second slide", QColor(50, 80, 200)},
                         {"the third slide", QColor(50, 160, 80)}};

QString cacheFolder() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vantorel-bench";
    QDir().mkpath(folder);
    return folder;
}

// A picture of `colour` with a grid on it, as a slide's lines are.
bool writeSlide(const QString& path, const QColor& colour) {
    QImage slide(1920, 1080, QImage::Format_RGB32);
    slide.fill(colour);
    for (int y = 120; y < 1080; y += 120)
        for (int x = 160; x < 1760; ++x) slide.setPixelColor(x, y, Qt::white);
    return slide.save(path);
}

// Pictures joined by ffmpeg's concat as slide tools' exports are: each but
// the last lasting `slideSeconds`, the last one short frame at the picture's
// end, over `soundSeconds` of a beeping tone. Made once into the cache.
QString cachedSlides(const QString& name, const QList<QColor>& colours, int slideSeconds,
                     int soundSeconds) {
    const QString folder = cacheFolder();
    const QString path = folder + "/" + name;
    if (QFileInfo::exists(path)) return path;
    std::printf("making %s in %s (once)...\n", qPrintable(name), qPrintable(folder));
    std::fflush(stdout);
    QStringList list;
    for (int i = 0; i < colours.size(); ++i) {
        const QString png = QStringLiteral("%1/%2-slide%3.png").arg(folder, name).arg(i);
        if (!writeSlide(png, colours[i])) return {};
        list << QStringLiteral("file '%1'").arg(png);
        if (i + 1 < colours.size()) list << QStringLiteral("duration %1").arg(slideSeconds);
    }
    const QString listPath = path + ".txt";
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(list.join('\n').toUtf8()) < 0)
        return {};
    listFile.close();
    const QString partial = folder + "/partial-" + name;
    if (!bench::runFFmpeg(
            {"-hide_banner",
             "-v",
             "error",
             "-y",
             "-f",
             "concat",
             "-safe",
             "0",
             "-i",
             listPath,
             "-f",
             "lavfi",
             "-i",
             QStringLiteral("sine=frequency=220:beep_factor=4:duration=%1").arg(soundSeconds),
             "-vsync",
             "vfr",
             "-c:v",
             "libx264",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-b:a",
             "128k",
             partial}) ||
        !QFile::rename(partial, path))
        return {};
    return path;
}

// Which slide a picture shows in its middle, or "no slide".
QString slideShown(const QImage& frame) {
    if (frame.isNull()) return QStringLiteral("no picture");
    const QColor shown = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    for (const Slide& slide : kSlides) {
        if (std::abs(shown.red() - slide.colour.red()) < 40 &&
            std::abs(shown.green() - slide.colour.green()) < 40 &&
            std::abs(shown.blue() - slide.colour.blue()) < 40)
            return QString::fromLatin1(slide.name);
    }
    return QStringLiteral("no slide (%1)").arg(shown.name());
}

// ---- One road, in this process.

exporting::ExportService exportService(const std::optional<QString>& outro) {
    exporting::ExportService::Services services;
    services.activeBrandKit = [outro] {
        brandkit::BrandKit kit;
        kit.outroVideoPath = outro;
        kit.outroEnabled = outro.has_value();
        kit.introEnabled = false;
        return kit;
    };
    return exporting::ExportService(services);
}

// The clip 3:30-4:30 of `source` exported by the service (no master), with
// the kit's `outro` joined after it when given. The note says what came out.
QString exportClip(const QString& source, double duration, const std::optional<QString>& outro,
                   const QString& folder) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = QStringLiteral("Held picture clip");
    clip.startTime = kClipStart;
    clip.endTime = kClipEnd;
    exporting::BatchExportRequest request;
    request.project = core::Project::create(QStringLiteral("Held picture"), source, duration);
    clip.projectId = request.project.id;
    request.clips = {exporting::ExportClip::of(clip)};
    request.settings.outputFolder = folder;
    request.settings.sendNotification = false;
    request.settings.openFolderAfterExport = false;
    const exporting::ExportOutcome outcome = exportService(outro).exportClips(request);
    if (outcome.status != exporting::ExportStatus::completed || outcome.outputPaths.isEmpty())
        return QStringLiteral("refused: ") + outcome.errorMessage;
    const media::MediaInfo made = media::probeMedia(outcome.outputPaths.first());
    return QStringLiteral("saved, picture %1 s, %2")
        .arg(made.pictureSeconds(), 0, 'f', 2)
        .arg(slideShown(media::extractThumbnailFrame(outcome.outputPaths.first(), 30.0)));
}

// The master's own frame at `seconds`, decoded exactly as a player shows it
// (no hold of a last frame past the picture's end); null when it has none.
QImage frameOfMaster(const QString& master, double seconds, const QString& work) {
    const QString png = QDir(work).filePath("master-frame.png");
    QFile::remove(png);
    if (!bench::runFFmpeg({"-hide_banner", "-v", "error", "-y", "-ss", QString::number(seconds),
                           "-i", master, "-frames:v", "1", png}))
        return {};
    return QImage(png);
}

QString masterOf(const QString& source, double duration, const QString& work) {
    const media::CFRMasterResult master = media::makeCFRMaster(source, duration);
    const media::MediaInfo sourceInfo = media::probeMedia(source);
    const media::MediaInfo made = media::probeMedia(master.path);
    const double frame = 1.0 / master.frameRate;
    const double difference = made.pictureSeconds() - media::heldSourceEnd(sourceInfo);
    return QStringLiteral(
               "%1, picture %2 s against the source's %3 s (%4 within a frame); "
               "its frame at 12:00 shows %5")
        .arg(master.copiedVideo ? QStringLiteral("video copied") : QStringLiteral("encoded"))
        .arg(made.pictureSeconds(), 0, 'f', 3)
        .arg(media::heldSourceEnd(sourceInfo), 0, 'f', 3)
        .arg(std::abs(difference) <= frame + 1e-3 ? QStringLiteral("is") : QStringLiteral("NOT"))
        .arg(slideShown(frameOfMaster(master.path, kMasterFrameAt, work)));
}

// A 60-s Talking Head montage as the sheet plans and exports it.
QString montageOf(const QString& source, double duration, const QString& work) {
    core::DatabaseService store;
    store.open(QDir(work).filePath("bench.db"));
    const core::Project project =
        core::Project::create(QStringLiteral("Held picture"), source, duration);
    store.saveProject(project);
    const std::vector<core::ScoredMoment> moments = bench::talkMoments(duration);
    store.saveMomentPool(project.id, moments);
    montage::MontageServices services =
        bench::sheetMontageServices(store, QDir(work).filePath("exports"));
    montage::MontageSession session(project, moments, montage::MontageMode::talkingHead, services);
    session.setTargetDuration(montage::TargetDurationChoice::seconds60);
    session.runAnalysis();
    if (!bench::waitFor([&] { return session.phase() == montage::MontagePhase::review; }, 300) ||
        !session.plan() || session.plan()->segments.empty())
        return QStringLiteral("no plan");
    QStringList starts;
    for (const auto& s : session.plan()->segments) starts << QString::number(s.sourceStart, 'f', 0);
    session.exportMasterEdit();
    if (!bench::waitFor([&] { return session.phase() != montage::MontagePhase::exporting; }, 3600))
        return QStringLiteral("still rendering after an hour");
    if (session.phase() != montage::MontagePhase::done)
        return QStringLiteral("refused: ") + session.exportError().value_or(QString());
    return QStringLiteral("saved, %1 s, %2 segments from %3 s")
        .arg(media::probeDuration(session.masterPath()), 0, 'f', 2)
        .arg(session.plan()->segments.size())
        .arg(starts.join(','));
}

long selfHighWaterKilobytes() {
    return bench::statusKilobytes(int(getpid()), "VmHWM");
}

int runRoad(const QString& road, const QString& source, const QString& outro, const QString& work) {
    double duration = 0.0;
    try {
        duration = media::probeDuration(source);
    } catch (const media::FFmpegError& error) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(source),
                     qPrintable(error.userMessage()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QString note;
    try {
        if (road == "grab") {
            const QImage frame = media::extractThumbnailFrame(source, kGrabAt);
            note = QStringLiteral("%1x%2, %3")
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(slideShown(frame));
        } else if (road == "preview") {
            const QImage frame =
                media::extractPreviewFrame(source, kGrabAt, media::kClipThumbnailHeight);
            note = QStringLiteral("%1x%2, %3")
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(slideShown(frame));
        } else if (road == "clip") {
            note = exportClip(source, duration, std::nullopt, QDir(work).filePath("exports"));
        } else if (road == "outro") {
            note = exportClip(source, duration, outro, QDir(work).filePath("exports"));
        } else if (road == "master") {
            note = masterOf(source, duration, work);
        } else if (road == "montage") {
            note = montageOf(source, duration, work);
        } else {
            std::fprintf(stderr, "no road %s\n", qPrintable(road));
            return 2;
        }
    } catch (const media::FFmpegError& error) {
        note = QStringLiteral("failed: ") + error.userMessage() + " — " + error.detail().left(300);
    }
    const double wall = timer.elapsed() / 1000.0;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("wall %.3f\nself %ld\nchild %ld\nnote %s\n", wall, selfHighWaterKilobytes(),
                long(children.ru_maxrss), qPrintable(note));
    return 0;
}

// ---- The whole run: each road in a process of its own.

struct RoadFigures {
    double wall = 0.0;
    double treeMegabytes = 0.0;     // largest sum seen at once, sampled
    double largestMegabytes = 0.0;  // largest single process, the kernel's figure
    QString note;
    double peak() const { return std::max(treeMegabytes, largestMegabytes); }
};

std::optional<RoadFigures> measure(const QString& road, const QString& source, const QString& outro,
                                   const QString& work) {
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    core::ProcessRequest request;
    request.program = QCoreApplication::applicationFilePath();
    request.arguments = {"--road", road, "--source", source, "--outro", outro, "--work", work};
    bench::TreeMemory memory(0.0, false, 10);
    const core::ProcessResult result = core::runProcess(request);
    memory.finish();
    if (!result.succeeded()) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(road),
                     result.standardError.right(2000).constData());
        return std::nullopt;
    }
    RoadFigures figures;
    figures.treeMegabytes = memory.wholeTreeMegabytes();
    long largest = 0;
    for (const QByteArray& line : result.standardOutput.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0) continue;
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        if (key == "wall") figures.wall = value.toDouble();
        if (key == "self" || key == "child") largest = std::max(largest, value.toLong());
        if (key == "note") figures.note = QString::fromUtf8(value);
    }
    figures.largestMegabytes = double(largest) / 1024.0;
    return figures;
}

const struct {
    const char* road;
    const char* name;
} kRoads[] = {
    {"grab", "frame grab at 4:00 (import card)"},
    {"preview", "frame grab at 4:00 (clip thumbnail)"},
    {"clip", "clip export 3:30-4:30, no master"},
    {"outro", "the same clip with a slide outro"},
    {"master", "constant-frame-rate master"},
    {"montage", "60-s montage at its defaults"},
};

void measureSource(const char* title, const QString& source, const QString& outro,
                   const QString& work, const QStringList& only) {
    std::printf("\n%s: %s\n", title, qPrintable(source));
    std::fflush(stdout);
    for (const auto& road : kRoads) {
        if (!only.isEmpty() && !only.contains(QLatin1String(road.road))) continue;
        const auto figures = measure(road.road, source, outro, work);
        if (!figures) {
            std::printf("%-38s failed\n", road.name);
            continue;
        }
        std::printf(
            "%-38s peak %6.0f MB %8.2f s   (sum at once %.0f MB, largest process %.0f MB) %s\n",
            road.name, figures->peak(), figures->wall, figures->treeMegabytes,
            figures->largestMegabytes, qPrintable(figures->note));
        std::fflush(stdout);
    }
}

QString argumentAfter(const QStringList& arguments, const char* option) {
    const qsizetype at = arguments.indexOf(QLatin1String(option));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("VANTOREL_DISABLE_HW_ENCODE", "1");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString road = argumentAfter(arguments, "--road");
    if (!road.isEmpty()) {
        // One road: its settings, stores, masters and scratch files in its
        // own folder.
        const QString work = argumentAfter(arguments, "--work");
        qputenv("XDG_DATA_HOME", QDir(work).filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(work).filePath("config").toUtf8());
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runRoad(road, argumentAfter(arguments, "--source"),
                       argumentAfter(arguments, "--outro"), work);
    }

    QTemporaryDir& dir = bench::scratchFolder();
    QCoreApplication app(argc, argv);
    QString lecture = argumentAfter(arguments, "--lecture");
    if (lecture.isEmpty())
        lecture = cachedSlides(QStringLiteral("lecture-3x5min-1080p.mp4"),
                               {kSlides[0].colour, kSlides[1].colour, kSlides[2].colour},
                               kSlideSeconds, kTalkSeconds);
    const QString outro = cachedSlides(QStringLiteral("slide-outro-1080p.mp4"),
                                       {QColor(240, 240, 240)}, 0, kOutroSoundSeconds);
    if (lecture.isEmpty() || outro.isEmpty()) {
        std::fprintf(stderr, "no lecture or outro to read\n");
        return 1;
    }
    const QString work = dir.filePath("road");
    const QString onlyText = argumentAfter(arguments, "--only");
    const QStringList only = onlyText.isEmpty() ? QStringList() : onlyText.split(',');
    measureSource("1080p lecture, three slides of 5 minutes over 15 minutes of talk", lecture,
                  outro, work, only);
    if (arguments.contains(QStringLiteral("--no-floor"))) return 0;
    QString floor = argumentAfter(arguments, "--floor");
    if (floor.isEmpty()) {
        QElapsedTimer made;
        made.start();
        floor = bench::cachedTalk(kTalkSeconds / 60);
        if (made.elapsed() > 2000)
            std::printf("(the moving floor took %.0f s to make)\n", made.elapsed() / 1000.0);
    }
    if (floor.isEmpty()) {
        std::fprintf(stderr, "no moving talk to read\n");
        return 1;
    }
    measureSource("the floor: a moving 1080p talk of 15 minutes", floor, outro, work, only);
    return 0;
}
