// Prints what a player's preview costs per frame: a 1080p and a 720p clip
// play through the frame hook the clip cards and the editor draw from, at the
// video's rate, and the frames delivered, shown and dropped are counted;
// then the frames the player handed on are turned into pictures again, in the
// export's colours and by Qt's own conversion, and the time of each is
// printed per frame.
//
//   previewframe_bench
//
// Run it on a desktop session (QT_QPA_PLATFORM=xcb) to time Qt's conversion
// as it runs there, through the GPU.

#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "media/ffmpeg_runner.h"
#include "players/video_frame_hook.h"
#include "players/video_frame_image.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QMutex>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdio>
#include <vector>

using namespace vantorel;

namespace {

constexpr int kSeconds = 5;
constexpr int kKeptFrames = 30;

QString makeSource(const QString& path, int width, int height) {
    return bench::runFFmpeg({"-y", "-v", "error", "-f", "lavfi", "-i",
                             QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(width).arg(height),
                             "-t", QString::number(kSeconds), "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p", path})
               ? path
               : QString();
}

struct Played {
    players::VideoFrameHook::FrameCounts counts;
    std::vector<QVideoFrame> frames;  // the first ones the player handed on
    QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Invalid;
};

Played play(const QString& path) {
    QMediaPlayer player;
    players::VideoFrameHook hook;
    hook.attach(&player);
    Played played;
    QMutex mutex;
    QObject::connect(
        hook.sink(), &QVideoSink::videoFrameChanged, &hook,
        [&](const QVideoFrame& frame) {
            QMutexLocker lock(&mutex);
            if (!frame.isValid() || int(played.frames.size()) >= kKeptFrames) return;
            played.frames.push_back(frame);
            played.format = frame.pixelFormat();
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(
        &player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                loop.quit();
        });
    QTimer::singleShot((kSeconds + 10) * 1000, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(path));
    player.play();
    loop.exec();
    player.stop();
    played.counts = hook.frameCounts();
    QMutexLocker lock(&mutex);
    return played;
}

template <typename Convert>
double millisecondsPerFrame(const std::vector<QVideoFrame>& frames, Convert convert) {
    QElapsedTimer clock;
    clock.start();
    qint64 pixels = 0;
    for (const QVideoFrame& frame : frames) pixels += convert(frame).sizeInBytes();
    if (pixels == 0 || frames.empty()) return -1.0;
    return double(clock.nsecsElapsed()) / 1e6 / double(frames.size());
}

}  // namespace

int main(int argc, char** argv) {
    const QTemporaryDir& dir = bench::scratchFolder();
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    std::printf("preview frames over %d s of playback, and the conversion per frame (ms)\n",
                kSeconds);
    std::printf("%-6s %-7s %9s %6s %7s %10s %11s\n", "clip", "format", "delivered", "shown",
                "dropped", "export ms", "toImage ms");
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        const QString source =
            makeSource(dir.filePath(QStringLiteral("source%1.mp4").arg(height)), width, height);
        if (source.isEmpty()) return 1;
        const Played played = play(source);
        const double ours = millisecondsPerFrame(played.frames, players::videoFrameImage);
        const double qts =
            millisecondsPerFrame(played.frames, [](const QVideoFrame& f) { return f.toImage(); });
        std::printf("%4dp  %-7d %9d %6d %7d %10.2f %11.2f\n", height, int(played.format),
                    played.counts.delivered, played.counts.shown, played.counts.dropped, ours, qts);
    }
    return 0;
}
