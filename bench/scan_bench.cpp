// Times the full picture and sound scan of a generated 10-minute 1920×1080
// video against a bare ffmpeg decode of the same frames (same rate, same
// scale) in the same run, and prints both, their ratio and the core use.
#include "analysis/content_scan_service.h"
#include "analysis/media_pipes.h"
#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "media/ffmpeg_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <thread>

using namespace vantorel;

namespace {

using bench::cpuSeconds;

// A 10-minute 1080p video with changing scenes and a sound that varies.
QString benchVideo(double seconds) {
    // The name carries whole seconds only, so 90 and 90.5 share one file. A non-empty file from an
    // earlier run is reused as it stands; after changing the ffmpeg arguments below, delete it, or
    // the old video is timed.
    const QString path =
        QDir::temp().filePath(QStringLiteral("vantorel_scan_bench_%1s.mp4").arg(int(seconds)));
    if (QFileInfo(path).size() > 0) return path;
    // The hue angle is in radians, so t/7 takes about 44 s (7 times 2 pi) for a full turn of the
    // colours.
    const QString video = QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1,hue=H=t/7").arg(seconds);
    // The amplitude is 0.2 for the first 30 s of every 40 and 0.8 for the rest; the pitch term
    // climbs from 220 to 480 and drops back every 13 s. The escaped commas keep ffmpeg from
    // splitting the expression into separate filters.
    const QString audio = QStringLiteral(
                              "aevalsrc=exprs=(0.2+0.6*gt(mod(t\\,40)\\,30))*sin(2*PI*(220+mod(t\\,"
                              "13)*20)*t):s=44100:d=%1")
                              .arg(seconds);
    QTextStream(stdout) << "generating " << path << " ...\n" << Qt::flush;
    const bool ok = bench::runFFmpeg(
        {"-y", "-hide_banner", "-loglevel", "error",   "-f",   "lavfi",   "-i",        video,
         "-f", "lavfi",        "-i",        audio,     "-c:v", "libx264", "-preset",   "ultrafast",
         "-g", "60",           "-pix_fmt",  "yuv420p", "-c:a", "aac",     "-shortest", path});
    return ok ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 600.0;
    QTextStream out(stdout);
    const QString path = benchVideo(seconds);
    if (path.isEmpty()) {
        out << "could not generate the bench video\n";
        return 0;
    }
    const auto grid = analysis::ContentScanService::frameGrid();
    const auto info = analysis::probeMedia(path);
    const auto [width, height] = analysis::scaledFrameSize(
        info.width, info.height, analysis::ContentScanService::kFrameWidth, 0);
    // select keeps the first keepPerPeriod frames of each period: with a period of 4 and 1 kept,
    // frames 0, 4 and 8 pass.
    const QString filter =
        QStringLiteral("fps=%1,select='lt(mod(n,%2),%3)',scale=%4:%5:flags=area,format=bgr24")
            .arg(grid.fps)
            .arg(grid.period)
            .arg(grid.keepPerPeriod)
            .arg(width)
            .arg(height);

    QElapsedTimer timer;
    double cpu = cpuSeconds();
    timer.start();
    // Passthrough stops ffmpeg from repeating frames to fill the gaps select leaves. Only the
    // picture is mapped, so the scan's sound work counts towards the ratio.
    bench::runFFmpeg({"-hide_banner", "-loglevel", "error", "-nostdin", "-i", path, "-map", "0:v:0",
                      "-vf", filter, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                      "bgr24", "-y", "/dev/null"});
    const double bare = timer.elapsed() / 1000.0;
    const double bareCpu = cpuSeconds() - cpu;

    // A fresh starting value keeps the bare run's CPU time out of the scan's figure.
    cpu = cpuSeconds();
    timer.restart();
    const auto result = analysis::ContentScanService::scanAll(path);
    const double scan = timer.elapsed() / 1000.0;
    const double scanCpu = cpuSeconds() - cpu;

    // hardware_concurrency may return 0 when the count is unknown, and the core use below divides
    // by it.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    out << "video: " << seconds << " s, " << info.width << "x" << info.height << ", frames "
        << width << "x" << height << " at 2 per second (" << filter << ")\n";
    out << "bare ffmpeg decode: " << QString::number(bare, 'f', 2) << " s wall, "
        << QString::number(bareCpu, 'f', 1) << " s cpu\n";
    // CPU time over wall time is the average number of busy cores: 60 s of CPU in 10 s of wall on
    // 8 cores prints 75%.
    out << "full scan:          " << QString::number(scan, 'f', 2) << " s wall, "
        << QString::number(scanCpu, 'f', 1) << " s cpu ("
        << QString::number(scanCpu / scan / cores * 100.0, 'f', 0) << "% of " << cores
        << " cores)\n";
    out << "ratio scan / decode: " << QString::number(scan / bare, 'f', 2) << "\n";
    out << "samples " << result.visual.featurePrints.size() << ", action events "
        << result.actions.size() << ", loud seconds " << result.loudnessPerSecond.size()
        << ", sound events " << result.soundEvents.toolEvents.size() << ", labelled sound windows "
        << result.soundEvents.backdrop.windowCount << "\n";
    return 0;
}
