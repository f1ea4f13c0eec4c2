// The media probe of a long recording as a browser's recorder writes it: a
// 15-minute WebM (VP8 at 2.5 Mbit/s and Opus) with no index and no length
// stated anywhere, whose length the probe reads from its last packets. Prints
// the file's size, the probe's time (ffprobe's reading of the streams and the
// read of the last packets, on an unread file: the first probe of a run), the
// last packets' read alone, the lengths found, and for comparison the time
// ffprobe takes to read every packet of the file.
//
// With "--source FILE" FILE is probed instead of the generated recording.
#include "bench/bench_clock.h"
#include "media/ffmpeg_runner.h"
#include "media/matroska_tail.h"
#include "media/media_probes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <functional>

using namespace vantorel;

namespace {

constexpr int kPieceSeconds = 60;
constexpr int kPieces = 15;

// A minute of moving picture and tone, joined 15 times without re-encoding
// into one live-stream WebM: what a recorder left running writes.
QString makeRecording(const QString& folder) {
    const QString piece = QDir(folder).filePath("piece.webm");
    const QString list = QDir(folder).filePath("list.txt");
    const QString recording = QDir(folder).filePath("recording.webm");
    media::runFFmpeg(
        {QStringLiteral("Making the recording"), {}},
        {"-y",
         "-f",
         "lavfi",
         "-i",
         QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(kPieceSeconds),
         "-f",
         "lavfi",
         "-i",
         QStringLiteral("sine=frequency=440:duration=%1").arg(kPieceSeconds),
         "-c:v",
         "libvpx",
         "-deadline",
         "realtime",
         "-cpu-used",
         "8",
         "-b:v",
         "2500k",
         "-c:a",
         "libopus",
         piece});
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (int i = 0; i < kPieces; ++i) file.write("file 'piece.webm'\n");
    file.close();
    media::runFFmpeg(
        {QStringLiteral("Joining the recording"), {}},
        {"-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", "-live", "1", recording});
    QFile::remove(piece);
    return recording;
}

double millisecondsOf(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir& scratch = bench::scratchFolder();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int sourceAt = static_cast<int>(args.indexOf("--source"));
    QString source;
    if (sourceAt >= 0 && sourceAt + 1 < args.size()) {
        source = args[sourceAt + 1];
    } else {
        std::printf("making a %d-minute recorder-style WebM...\n", kPieces * kPieceSeconds / 60);
        source = makeRecording(scratch.path());
    }
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        std::fprintf(stderr, "no source\n");
        return 1;
    }
    std::printf("source %s, %.1f MB\n", qPrintable(QFileInfo(source).fileName()),
                QFileInfo(source).size() / 1e6);

    media::MediaInfo info;
    const double probe = millisecondsOf([&] { info = media::probeMedia(source); });
    std::printf("probe %.1f ms: length %.3f s, picture %.3f s, sound %.3f s\n", probe,
                info.duration, info.pictureSeconds(), info.soundSeconds());
    std::optional<media::MatroskaPacketEnds> ends;
    const double tail = millisecondsOf([&] { ends = media::readMatroskaPacketEnds(source); });
    std::printf("last packets alone %.1f ms: picture %.3f s, sound %.3f s\n", tail,
                ends ? ends->picture : 0.0, ends ? ends->sound : 0.0);
    const double everyPacket = millisecondsOf([&] {
        media::runProbe(
            {"-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0", source});
    });
    std::printf("ffprobe reading every packet %.1f ms\n", everyPacket);
    return 0;
}
