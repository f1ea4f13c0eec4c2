// Montage figures: decoding and beat-tracking a 3-minute song, and rendering
// a 30 s montage of ten cross-faded segments of a 60 s 1280x720 source to
// 1080x1920, then the same segments joined by hard cuts. Prints the times,
// and whether the hard-cut montage was saved.
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "montage/beat_grid.h"
#include "montage/montage_render.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantorel;

namespace {

bool run(const QStringList& arguments) {
    media::ToolRun tool;
    tool.purpose = {QStringLiteral("Running the benchmark"), {}};
    tool.arguments = arguments;
    try {
        return media::runTool(media::MediaTool::ffmpeg, tool).succeeded();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString song = dir.filePath("song.m4a");
    const QString source = dir.filePath("source.mp4");
    if (!run({"-y", "-f", "lavfi", "-i",
              "aevalsrc='0.7*sin(2*PI*1000*t)*exp(-70*mod(t,0.5))+0.05*sin(2*PI*261.63*t)':s=44100:"
              "d=180",
              "-c:a", "aac", song}) ||
        !run({"-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=60", "-f",
              "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset",
              "ultrafast", "-c:a", "aac", "-shortest", source}))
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
    return 0;
}
