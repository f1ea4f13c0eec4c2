// Runs the whole analysis road over a video and prints the wall and processor
// seconds of each stage, the total, the real-time factor, the peak memory and
// the clips found.
//
//   pipeline_bench [--keep DIR] [--talk-minutes N[,N...] [--still]] [--rounds N]
//                  [--import | --import-pairs N] [--scans] [--generate-more | --then-generate-more]
//                  [<video>] [maxClips] [targetSeconds] [overlapped|serial|parallel]
//
// --keep DIR        leaves the store (bench.db), the transcript (transcript.txt),
//                   the thumbnails and any generated talk in DIR for inspection;
//                   by default everything lives in a private temporary folder.
// --talk-minutes N  generates a 1920×1080 talk of N minutes (espeak-ng speech
//                   with pauses over a moving test picture whose colours change
//                   every 30 s, so the picture scans see motion and scene
//                   changes) and runs on it instead of <video>; kept in DIR and
//                   reused when --keep is given. Over 30 minutes takes the
//                   long-form road. Several lengths (3,8,40) run one after
//                   another and end with a line for each: the whole analysis
//                   against the transcription alone and against the least
//                   its processor time allows on the cores it ran on.
// --import          after the rounds, makes the constant-frame-rate master on
//                   its own (its wall and processor seconds, size and way),
//                   then runs the road the import screen runs from Start
//                   Analysis twice: once as the import screen runs it (the
//                   free-space check and the master included: a linked or
//                   copied one beside the analysis, an encoded one before it), once with
//                   the master step left out; then the processing view model,
//                   thumbnails and saving. Prints for both the wait before the
//                   analysis starts and the time to the clips being in the
//                   store; the master's share is how much longer the road is
//                   with it than without it (the median of the pairs'
//                   differences).
// --import-pairs N  the same, with N pairs of roads taken in turn, the order
//                   within a pair turned every second pair.
// --scans           after each round, runs the pieces of the road that decode
//                   the picture on their own, one after another, and prints
//                   each one's wall and processor seconds and its processor
//                   seconds per minute of video: the picture and sound scan
//                   (the run's one full read of the picture, which also gives
//                   the face sample's frames), the face detection on those
//                   frames and, for comparison, the face sample by ten seeks
//                   (its road when the read cannot give the frames). Inside
//                   the run they share the cores with the transcription, so
//                   its stage figures cannot tell.
// --still           the generated talk's picture is one still test card.
// --rounds N        runs the road and the transcription alone after it N times,
//                   each time on a fresh store, and ends with the rounds'
//                   medians: on a shared machine whose speed drifts, one pair
//                   of runs says little.
// --generate-more   runs Generate More instead of the road, on a project whose
//                   two clips cover 60–105 s and 240–285 s, and prints its wall
//                   and processor seconds and how many times ffmpeg (each start
//                   one decode of the source) and ffprobe were started.
// --then-generate-more  runs the road, then Generate More around the clips it
//                   made, in the same process (as the clip grid does after an
//                   analysis), with the same figures.
//
// After the run, the speech of the same video is transcribed once more on its
// own, as the run's transcription does it (one worker per core the process may
// run on, as many as its windows keep busy), and printed beside the whole
// analysis: the rest of the road should add little to that. Both print how
// many workers took windows, and the end names the aims: the whole at most
// 1.25 x the transcription alone, and the peak memory under 900 MB on eight
// cores (run under `taskset -c 0-7` on a larger machine).
//
// The scan mode defaults to what the settings and this machine choose
// (overlapped unless the fast modes are switched on); naming one forces it.
// The user's projects are never touched.

#include "bench/bench_clock.h"
#include "bench/pipeline/analysis_road.h"
#include "bench/pipeline/generate_more_road.h"
#include "bench/pipeline/import_road.h"
#include "bench/pipeline/picture_reads.h"
#include "bench/pipeline/road_figures.h"
#include "bench/pipeline/talk.h"
#include "bench/pipeline/talk_summary.h"
#include "core/database_service.h"
#include "pipeline/analysis_run.h"
#include "pipeline/source_check.h"
#include "platform/process_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// The rounds (and the import road when asked) on one video; its summary is
// added to `summaries`. Returns the program's exit code.
int benchVideo(const QString& named, const QStringList& positional, const QDir& work,
               const QString& keep, int rounds, int importRoad, bool scansAlone, bool generateMore,
               bool thenGenerateMore, std::vector<VideoFigures>& summaries) {
    const QString video = QFileInfo(named).absoluteFilePath();
    if (named.isEmpty() || !QFileInfo::exists(video)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(video));
        return 2;
    }
    // The same check the import screen makes: a source the road cannot take
    // is refused with the user's sentence, the tools' lines after it.
    double duration = 0.0;
    try {
        const pipeline::SourceCheck check = pipeline::SourceCheck::read(video);
        check.requirePicture();
        duration = check.info.duration;
    } catch (const pipeline::SourceCheckError& e) {
        std::printf("cannot analyse %s: %s\n", qPrintable(video), qPrintable(e.userMessage()));
        if (!e.details().isEmpty()) std::fprintf(stderr, "details: %s\n", qPrintable(e.details()));
        return 1;
    } catch (const std::exception& e) {
        std::printf("cannot analyse %s: %s\n", qPrintable(video), qPrintable(core::userMessage(e)));
        return 1;
    }
    core::DatabaseService store;
    QFile::remove(work.filePath("bench.db"));
    store.open(work.filePath("bench.db"));
    const core::Project project =
        core::Project::create(QFileInfo(video).completeBaseName(), video, duration);
    store.saveProject(project);

    pipeline::ProcessingOptions options;
    options.maxClips = positional.size() > 1 ? std::max(1, positional[1].toInt()) : 10;
    options.targetClipDuration =
        positional.size() > 2 ? std::max(5.0, positional[2].toDouble()) : 45.0;
    pipeline::ProcessingServices services;
    services.store = &store;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = work.filePath("thumbs");
    services.exportsFolder = work.filePath("exports");

    const QString mode = positional.value(3);
    if (mode == QLatin1String("serial") || mode == QLatin1String("parallel")) {
        QSettings().setValue(pipeline::kFastPipelineSetting, true);
        // A machine that passes (or fails) the hardware check.
        services.hardware = mode == QLatin1String("parallel")
                                ? pipeline::HardwareProfile{64, 64000000000ULL, 0}
                                : pipeline::HardwareProfile{1, 1000000000ULL, 0};
    } else if (mode == QLatin1String("overlapped")) {
        QSettings().setValue(pipeline::kFastPipelineSetting, false);
    } else if (!mode.isEmpty()) {
        std::fprintf(stderr, "unknown scan mode: %s\n", qPrintable(mode));
        return 2;
    }
    if (generateMore)
        return benchGenerateMore(store, project, twoExistingClips(store, project), options,
                                 services, work);
    std::printf("scan mode: %s\n", mode.isEmpty() ? "as chosen by the settings" : qPrintable(mode));
    std::printf("load average before: %s\n", qPrintable(loadAverage()));

    std::vector<RoundFigures> figures;
    core::Project lastProject = project;
    std::vector<core::Clip> clips;
    for (int round = 1; round <= rounds; ++round) {
        if (rounds > 1) std::printf("\n=== round %d of %d ===\n", round, rounds);
        if (round > 1) {
            // A fresh store: the run must not find the last round's transcript.
            store.close();
            QFile::remove(work.filePath("bench.db"));
            store.open(work.filePath("bench.db"));
            lastProject =
                core::Project::create(QFileInfo(video).completeBaseName(), video, duration);
            store.saveProject(lastProject);
        }
        const auto once = runRoadOnce(lastProject, options, services, store, video, duration, work,
                                      keep.isEmpty() ? nullptr : &work);
        if (!once) return 1;
        figures.push_back(*once);
        if (scansAlone) printPictureReadsAlone(video, duration);
        clips = store.fetchClips(lastProject.id);
    }
    if (rounds > 1) printMedians(figures);
    VideoFigures summary = summarise(QFileInfo(video).fileName(), duration, figures);
    if (importRoad) {
        summary.import = runImportRoad(store, work, video, duration, importRoad, options, services);
        if (!summary.import) return 1;
    }
    summaries.push_back(summary);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    if (!keep.isEmpty())
        std::printf("\nkept in %s: bench.db, transcript.txt, thumbs/\n", qPrintable(work.path()));
    if (thenGenerateMore)
        return benchGenerateMore(store, lastProject, clips, options, services, work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does at its start.
    platform::giveLargeBlocksTheirOwnPages();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QString keep;
    std::vector<int> talkMinutes;
    bool still = false;
    int importRoad = 0;  // pairs of import roads, with and without the master
    bool scansAlone = false;
    int rounds = 1;
    bool generateMore = false;
    bool thenGenerateMore = false;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc)
            keep = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == QLatin1String("--talk-minutes") && i + 1 < argc)
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                talkMinutes.push_back(std::max(1, n.toInt()));
        else if (arg == QLatin1String("--import"))
            importRoad = std::max(importRoad, 1);
        else if (arg == QLatin1String("--import-pairs") && i + 1 < argc)
            importRoad = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--scans"))
            scansAlone = true;
        else if (arg == QLatin1String("--rounds") && i + 1 < argc)
            rounds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--still"))
            still = true;
        else if (arg == QLatin1String("--generate-more"))
            generateMore = true;
        else if (arg == QLatin1String("--then-generate-more"))
            thenGenerateMore = true;
        else
            positional << arg;
    }
    // Settings, caches and temporary audio of the run stay in a private folder
    // (the kept one when asked).
    const QTemporaryDir& temporary = bench::scratchFolder();
    if (!keep.isEmpty() && !QDir().mkpath(keep)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(keep));
        return 2;
    }
    const QDir work(keep.isEmpty() ? temporary.path() : keep);
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QGuiApplication app(argc, argv);
    WorkerLines::shared().passOn = qInstallMessageHandler(&WorkerLines::handle);
    if (positional.isEmpty() && talkMinutes.empty()) {
        std::fprintf(stderr,
                     "usage: %s [--keep DIR] [--talk-minutes N[,N...]] [--rounds N] [--import | "
                     "--import-pairs N] "
                     "[--scans] "
                     "[--generate-more | --then-generate-more] [<video>] "
                     "[maxClips] [targetSeconds] [overlapped|serial|parallel]\n",
                     argv[0]);
        return 2;
    }
    QStringList videos;
    for (const int minutes : talkMinutes) {
        const QString talk = makeTalk(work.path(), minutes, still);
        if (talk.isEmpty()) return 1;
        videos << talk;
    }
    if (talkMinutes.empty())
        videos << positional.value(0);
    else
        positional.prepend(videos.first());
    if ((generateMore || thenGenerateMore) && videos.size() > 1) {
        std::fprintf(stderr, "Generate More runs on one video\n");
        return 2;
    }
    std::vector<VideoFigures> summaries;
    for (const QString& named : videos) {
        const int code = benchVideo(named, positional, work, keep, rounds, importRoad, scansAlone,
                                    generateMore, thenGenerateMore, summaries);
        if (code != 0 || generateMore) return code;
    }
    if (summaries.size() > 1 || importRoad) printTalks(summaries);
    return 0;
}
