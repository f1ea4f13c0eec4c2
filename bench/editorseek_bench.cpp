// Prints how long the clip editor's preview player takes from a seek to the
// frame at that time, on a 1080p source and on its editing proxy: the
// latency a person feels while scrubbing the preview.
//
//   editorseek_bench [video]
//
// Without a video a 60 s 1080p test picture with a long keyframe interval is
// made with ffmpeg; the proxy is made the way the application makes it.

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
    media::ToolRun run;
    run.purpose = {QStringLiteral("Making the benchmark video"), {}};
    run.arguments = {"-y",
                     "-v",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc2=size=1920x1080:rate=30",
                     "-t",
                     "60",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "ultrafast",
                     "-g",
                     "250",
                     "-pix_fmt",
                     "yuv420p",
                     path};
    try {
        return media::runTool(media::MediaTool::ffmpeg, run).succeeded() ? path : QString();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return {};
    }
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : makeSource(dir.filePath("source.mp4"));
    if (source.isEmpty()) return 1;
    const QString proxy = dir.filePath("proxy.mp4");
    try {
        media::makeEditingProxy(source, proxy, core::CancellationToken::none(), {}, 60.0);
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
    return 0;
}
