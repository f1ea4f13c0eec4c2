// Montage figures: decoding and beat-tracking a 3-minute song, and rendering
// a 30 s montage of ten cross-faded segments of a 60 s 1280x720 source to
// 1080x1920, then the same segments joined by hard cuts. Prints the times,
// and whether the hard-cut montage was saved.
//
// Then the montage sheet's road on a 10-minute 1920x1080 talk (made once
// into the cache folder, or given as the first argument): a 60 s Talking
// Head and a 60 s Process Showcase montage, each planned and exported as the
// sheet does it, at the stored export settings' defaults. Prints each
// export's time and the peak resident memory of the whole render: this
// process and every process it started (ffmpeg), read from /proc while it
// runs. A render past a ceiling of memory (4000 MB unless --ceiling MB
// gives another) is stopped and said to be.
#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "bench/bench_montage.h"
#include "bench/tree_memory.h"
#include "core/database_service.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "montage/beat_grid.h"
#include "montage/montage_render.h"
#include "montage/montage_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

using namespace vantorel;

namespace {

// One montage as the sheet makes it: planned, then exported at the stored
// export settings' defaults into `folder`. Prints the export's figures.
void sheetMontage(montage::MontageMode mode, const core::Project& project,
                  const std::vector<core::ScoredMoment>& moments, core::DatabaseService& store,
                  const QString& folder, double ceilingMegabytes) {
    montage::MontageServices services = bench::sheetMontageServices(store, folder);
    montage::MontageSession session(project, moments, mode, services);
    session.setTargetDuration(montage::TargetDurationChoice::seconds60);
    const QString name = montage::modeInfo(mode).title.toLower();
    session.runAnalysis();
    if (!bench::waitFor([&] { return session.phase() == montage::MontagePhase::review; }, 300) ||
        !session.plan() || session.plan()->segments.empty()) {
        std::printf("%s 60 s: no plan\n", qPrintable(name));
        return;
    }
    QStringList starts;
    for (const auto& s : session.plan()->segments) starts << QString::number(s.sourceStart, 'f', 0);
    std::printf("%s 60 s plan: %zu segments from %s s of the source\n", qPrintable(name),
                session.plan()->segments.size(), qPrintable(starts.join(", ")));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    bench::TreeMemory memory(ceilingMegabytes);
    session.exportMasterEdit();
    bool stopped = false;
    const bool ended = bench::waitFor(
        [&] {
            // On a shared machine a render that keeps growing is stopped
            // before it takes the memory others need.
            if (!stopped && memory.overCeiling() && session.job()) {
                stopped = true;
                session.job()->cancel();
            }
            return session.phase() != montage::MontagePhase::exporting;
        },
        3600);
    memory.finish();
    const double seconds = timer.elapsed() / 1000.0;
    QString outcome;
    if (stopped)
        outcome = QStringLiteral("stopped as the render passed the ceiling of %1 MB")
                      .arg(ceilingMegabytes, 0, 'f', 0);
    else if (!ended)
        outcome = QStringLiteral("still rendering after an hour");
    else if (session.phase() == montage::MontagePhase::done)
        outcome = QStringLiteral("saved, %1 s")
                      .arg(media::probeDuration(session.masterPath()), 0, 'f', 2);
    else
        outcome = QStringLiteral("refused: ") + session.exportError().value_or(QString());
    std::printf(
        "%s 60 s of a 10-minute 1080p talk: %s (exported in %.1f s); peak resident memory of "
        "the whole render %.0f MB (this process and ffmpeg together, read from /proc every "
        "20 ms; ffmpeg's own peak %.0f MB)\n",
        qPrintable(name), qPrintable(outcome), seconds, memory.wholeTreeMegabytes(),
        memory.largestChildMegabytes());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir& dir = bench::scratchFolder();
    // The run's settings, stores and scratch files stay in its own folder.
    qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(dir.path()).filePath("config").toUtf8());
    QGuiApplication app(argc, argv);
    const QString song = dir.filePath("song.m4a");
    const QString source = dir.filePath("source.mp4");
    if (!bench::runFFmpeg(
            {"-y", "-f", "lavfi", "-i",
             "aevalsrc='0.7*sin(2*PI*1000*t)*exp(-70*mod(t,0.5))+0.05*sin(2*PI*261.63*t)':s=44100:"
             "d=180",
             "-c:a", "aac", song}) ||
        !bench::runFFmpeg({"-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=60",
                           "-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "libx264",
                           "-preset", "ultrafast", "-c:a", "aac", "-shortest", source}))
        return 1;

    QElapsedTimer timer;
    timer.start();
    const auto samples = montage::loadAudioSamples(song);
    const qint64 decodeMs = timer.restart();
    const auto grid = montage::detectBeatGrid(samples, montage::kBeatSampleRate);
    const qint64 trackMs = timer.restart();
    std::printf(
        "beat grid: 180 s song decoded in %lld ms, tracked in %lld ms (%.2f BPM, %zu "
        "onsets)\n",
        decodeMs, trackMs, grid.bpm, grid.onsets.size());

    montage::MontageRenderRequest request;
    request.source = source;
    request.output = dir.filePath("montage.mp4");
    request.burnCaptions = false;
    request.plan.songFilePath = song;
    for (int i = 0; i < 10; ++i)
        request.plan.segments.push_back(
            {QUuid::createUuid(), i * 5.5, i * 5.5 + 3.3,
             i ? montage::Transition::crossFade : montage::Transition::hardCut,
             montage::Transition::crossFade, std::nullopt, 0.5});
    timer.restart();
    try {
        const auto result = montage::exportMontage(request);
        std::printf("montage render: %.1f s of 1080x1920 in %lld ms\n", result.duration,
                    timer.elapsed());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render failed: %s\n", error.what());
        return 1;
    }

    for (auto& segment : request.plan.segments)
        segment.transitionIn = segment.transitionOut = montage::Transition::hardCut;
    request.output = dir.filePath("hard cuts.mp4");
    timer.restart();
    try {
        const auto result = montage::exportMontage(request);
        std::printf("hard cuts: saved, %.2f s (rendered in %lld ms)\n", result.duration,
                    timer.elapsed());
    } catch (const media::FFmpegError& error) {
        std::printf("hard cuts: refused: %s\n", qPrintable(error.userMessage()));
    }
    std::fflush(stdout);

    // The sheet's road on a long talk.
    // Arguments: [--ceiling MB] [talk]. The ceiling (4000 MB unless given, 0
    // for none) stops a render whose memory runs away.
    double ceiling = 4000.0;
    QString talk;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--ceiling" && i + 1 < argc)
            ceiling = std::atof(argv[++i]);
        else
            talk = QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
    }
    if (talk.isEmpty()) talk = bench::cachedTalk(10);
    if (talk.isEmpty() || !QFileInfo::exists(talk)) {
        std::fprintf(stderr, "no talk to make montages of\n");
        return 1;
    }
    double duration = 0.0;
    try {
        duration = media::probeDuration(talk);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(talk), error.what());
        return 1;
    }
    core::DatabaseService store;
    store.open(dir.filePath("bench.db"));
    const core::Project project =
        core::Project::create(QStringLiteral("Bench talk"), talk, duration);
    store.saveProject(project);
    const std::vector<core::ScoredMoment> moments = bench::talkMoments(duration);
    store.saveMomentPool(project.id, moments);
    const QString exports = dir.filePath("exports");
    for (const montage::MontageMode mode :
         {montage::MontageMode::talkingHead, montage::MontageMode::processShowcase})
        sheetMontage(mode, project, moments, store, exports, ceiling);
    return 0;
}
