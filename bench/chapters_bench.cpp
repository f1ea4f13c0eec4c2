// Times the on-screen title scan of a generated 5-minute 1920×1080 video with
// a title card every 30 s, and prints the time, the frames read, the time per
// frame, the core use and the titles found.
#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "chapters/chapter_overlay_scanner.h"
#include "media/ffmpeg_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace vantorel;

namespace {

using bench::cpuSeconds;

// Returns the path of the test video in the system's temporary folder, encoding it only when it is
// not there yet, or an empty string when ffmpeg fails.
QString benchVideo(double seconds) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("vantorel_chapters_bench_%1s.mp4").arg(int(seconds)));
    // A missing file has size 0 too, so this one test covers both missing and empty. The name
    // holds only the length: after changing the cards or the encoding, delete the old file or it
    // is reused.
    if (QFileInfo(path).size() > 0) return path;
    QStringList cards;
    // For 300 s this makes ten cards, i = 0 to 9; the last, "Part 10", shows from 271 s to 277 s.
    for (int i = 0; i * 30 < seconds; ++i)
        cards << QStringLiteral(
                     "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:"
                     "text='Part "
                     "%1':fontsize=110:fontcolor=white:x=(w-"
                     "text_w)/2:y=240:"
                     "enable='between(t,%2,%3)'")
                     .arg(i + 1)
                     .arg(i * 30 + 1)
                     .arg(i * 30 + 7);
    QTextStream(stdout) << "generating " << path << " ...\n" << Qt::flush;
    return bench::runFFmpeg(
               {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1,eq=brightness=-0.35").arg(seconds),
                "-vf", cards.join(','), "-c:v", "libx264", "-preset", "ultrafast", "-g", "60",
                "-pix_fmt", "yuv420p", path})
               ? path
               : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = 300.0;
    const QString video = benchVideo(seconds);
    if (video.isEmpty()) return 1;

    int frames = 0;
    // Read after the video is made, since the count includes finished ffmpeg children and would
    // otherwise take in the encoding.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const auto cues = chapters::ChapterOverlayScanner::scan(video, seconds, [&](double f) {
        // Each progress report below 1.0 counts as one frame; a closing 1.0 does not.
        if (f < 1.0) ++frames;
    });
    const double wall = timer.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;

    QTextStream out(stdout);
    // Both divisors are guarded, as no frames may be reported and a run under 1 ms reads as 0. 30
    // CPU seconds in 10 s of wall time print as 3 cores.
    out << "title scan of " << seconds << " s at 1920x1080: " << wall << " s wall, " << frames
        << " frames, " << (frames ? wall * 1000.0 / frames : 0.0) << " ms per frame, "
        << cpu / std::max(wall, 1e-6) << " cores\n";
    out << cues.size() << " titles found:";
    for (const auto& cue : cues) out << " [" << cue.timestamp << " s " << cue.rawText << "]";
    out << "\n";
    return 0;
}
