// Prints how long the clip editor's preview player takes from a seek to the
// frame at that time, on a 1080p source and on its editing proxy: the
// latency a person feels while scrubbing the preview. Then, through the
// editor's model, how long after the last step of a fast drag the frame of
// that position shows, with how many player seeks the drag cost, and how
// long the continuous preview of a cut clip takes to render.
//
//   editorseek_bench [video]
//
// Without a video a 60 s 1080p test picture with a long keyframe interval is
// made with ffmpeg; the proxy is made the way the application makes it.

#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "editor/player_backend.h"
#include "media/ffmpeg_runner.h"
#include "media/media_transcodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantorel;

namespace {

constexpr int kSeeks = 40;
// Seconds; three frames, as the proxy's timestamps start two frames late.
constexpr double kFrameTolerance = 0.1;
constexpr int kTimeoutMs = 3000;

QString makeSource(const QString& path) {
    return bench::runFFmpeg({"-y", "-v", "error", "-f", "lavfi", "-i",
                             "testsrc2=size=1920x1080:rate=30", "-t", "60", "-c:v", "libx264",
                             "-preset", "ultrafast", "-g", "250", "-pix_fmt", "yuv420p", path})
               ? path
               : QString();
}

struct Figures {
    double median = 0, p90 = 0, worst = 0;
    int timeouts = 0;
};

Figures measure(const QString& path, const std::vector<double>& targets) {
    editor::QtPlayerBackend player;
    player.mediaPlayer()->setAudioOutput(nullptr);
    QVideoSink sink;
    player.setVideoSink(&sink);
    double lastFrame = -1;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        if (frame.isValid()) lastFrame = double(frame.startTime()) / 1e6;
    });
    QEventLoop loop;
    QObject::connect(
        player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged, &loop,
        [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia)
                loop.quit();
        });
    player.setSource(path);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    player.pause();

    std::vector<double> times;
    Figures figures;
    for (double target : targets) {
        lastFrame = -1;
        QElapsedTimer clock;
        clock.start();
        player.seek(target);
        bool reached = false;
        while (clock.elapsed() < kTimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (lastFrame >= 0 && std::abs(lastFrame - target) <= kFrameTolerance) {
                reached = true;
                break;
            }
        }
        if (reached)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        else {
            ++figures.timeouts;
            if (qEnvironmentVariableIsSet("EDITORSEEK_DEBUG"))
                std::fprintf(stderr, "no frame at %.3f (last %.3f)\n", target, lastFrame);
        }
    }
    if (times.empty()) return figures;
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
    figures.worst = times.back();
    return figures;
}

struct DragFigures {
    double median = 0, worst = 0, stepMs = 0;
    int seeks = 0, steps = 0, timeouts = 0;
};

// Drags over the clip in steps a pointer makes (about 120 a second), five
// times, and times the frame of each drag's last position.
DragFigures measureDrag(const QString& path, core::DatabaseService& store) {
    core::Project project = core::Project::create(QStringLiteral("Bench"), path, 60.0);
    store.saveProject(project);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 5.0;
    clip.endTime = 50.0;
    store.saveClips({clip});

    auto player = std::make_shared<editor::QtPlayerBackend>();
    player->mediaPlayer()->setAudioOutput(nullptr);
    QVideoSink sink;
    player->setVideoSink(&sink);
    double lastFrame = -1;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        if (frame.isValid()) lastFrame = double(frame.startTime()) / 1e6;
    });
    DragFigures figures;
    QObject::connect(player.get(), &editor::PlayerBackend::seekFinished, [&] { ++figures.seeks; });
    editor::ClipEditorServices services;
    services.store = &store;
    services.player = player;
    services.sourceAspectRatio = 16.0 / 9.0;
    editor::ClipEditorViewModel model(clip, project, services);
    // A player that never played shows no frame on a seek: start from pause.
    player->pause();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.seeks = 0;

    std::vector<double> times;
    for (int drag = 0; drag < 5; ++drag) {
        const double from = 6.0 + drag * 8.0;
        double target = from;
        QElapsedTimer dragClock;
        dragClock.start();
        for (int step = 0; step < 59; ++step) {
            target = std::round((from + step * 0.1) * 30.0) / 30.0;
            model.playback().scrubToSourceTime(target);
            ++figures.steps;
            QElapsedTimer pointer;
            pointer.start();
            while (pointer.elapsed() < 8) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        figures.stepMs += double(dragClock.elapsed()) / 59.0 / 5.0;
        lastFrame = -1;
        QElapsedTimer clock;
        clock.start();
        target = std::round((from + 5.9) * 30.0) / 30.0;
        model.playback().scrubToSourceTime(target);
        ++figures.steps;
        bool reached = false;
        while (clock.elapsed() < kTimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (lastFrame >= 0 && std::abs(lastFrame - target) <= kFrameTolerance) {
                reached = true;
                break;
            }
        }
        if (!reached && qEnvironmentVariableIsSet("EDITORSEEK_DEBUG"))
            std::fprintf(stderr, "drag: no frame at %.3f (last %.3f, player %.3f)\n", target,
                         lastFrame, player->position());
        model.playback().endScrub();
        if (reached)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        else
            ++figures.timeouts;
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        figures.median = times[times.size() / 2];
        figures.worst = times.back();
    }
    return figures;
}

// Seconds until the continuous preview of a 30-s clip with six cuts plays.
double measureCutPreview(const QString& path, core::DatabaseService& store) {
    core::Project project = core::Project::create(QStringLiteral("Bench cut"), path, 60.0);
    store.saveProject(project);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 10.0;
    clip.endTime = 40.0;
    core::FillerCutPlan plan;
    for (int i = 0; i < 7; ++i) plan.keepSegments.push_back({i * 4.3, i * 4.3 + 3.6});
    clip.fillerCutJSON = plan.toJsonText();
    store.saveClips({clip});
    auto player = std::make_shared<editor::QtPlayerBackend>();
    player->mediaPlayer()->setAudioOutput(nullptr);
    editor::ClipEditorServices services;
    services.store = &store;
    services.player = player;
    services.sourceAspectRatio = 16.0 / 9.0;
    QElapsedTimer clock;
    clock.start();
    editor::ClipEditorViewModel model(clip, project, services);
    while (!model.playback().isSplicedPreviewActive() && !model.playback().splicedPreviewFailed() &&
           clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return model.playback().isSplicedPreviewActive() ? double(clock.elapsed()) / 1000.0 : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const QTemporaryDir& dir = bench::scratchFolder();
    // The model's scratch files (cut previews) stay in this run's folder.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    // The application's media backend, as it sets it at start.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : makeSource(dir.filePath("source.mp4"));
    if (source.isEmpty()) return 1;
    const QString proxy = dir.filePath("proxy.mp4");
    try {
        media::makeEditingProxy(source, proxy);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "proxy failed: %s\n", error.what());
        return 1;
    }

    std::vector<double> targets;
    QRandomGenerator random(24);
    for (int i = 0; i < kSeeks; ++i)
        targets.push_back(std::round(random.bounded(55.0) * 30.0) / 30.0 + 1.0);

    std::printf("seek-to-frame latency over %d seeks (ms)\n", kSeeks);
    std::printf("%-10s %8s %8s %8s %9s\n", "media", "median", "p90", "worst", "timeouts");
    for (const auto& [name, path] : {std::pair{"source", source}, std::pair{"proxy", proxy}}) {
        const Figures f = measure(path, targets);
        std::printf("%-10s %8.1f %8.1f %8.1f %9d\n", name, f.median, f.p90, f.worst, f.timeouts);
    }

    core::DatabaseService store;
    store.open(dir.filePath("bench.db"));
    std::printf("\ndrag: last step to its frame (ms), player seeks per drag step\n");
    std::printf("%-10s %8s %8s %11s %9s %8s\n", "media", "median", "worst", "seeks/step",
                "timeouts", "step ms");
    for (const auto& [name, path] : {std::pair{"source", source}, std::pair{"proxy", proxy}}) {
        const DragFigures f = measureDrag(path, store);
        std::printf("%-10s %8.1f %8.1f %11.2f %9d %8.1f\n", name, f.median, f.worst,
                    f.steps ? double(f.seeks) / f.steps : 0.0, f.timeouts, f.stepMs);
    }
    std::printf("\ncut preview of a 30-s clip with six cuts, ready after (s)\n");
    for (const auto& [name, path] : {std::pair{"source", source}, std::pair{"proxy", proxy}})
        std::printf("%-10s %8.1f\n", name, measureCutPreview(path, store));
    return 0;
}
