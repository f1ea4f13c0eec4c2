// Clip render against a bare ffmpeg run: a 60 s 1920x1080 30 fps source is
// rendered to a 1080x1920 clip with burned-in captions, and the same source is
// encoded with the same encoder settings and no filters (the floor), and once
// more with only the 9:16 crop and its lanczos scale (the picture the clip is
// made of, which shows what the render adds beyond it). Each is run three
// times, in turn, and the medians are compared: wall time, and the CPU time of
// this process and its ffmpeg children, which a machine busy with other work
// disturbs less.
#include "bench/bench_clock.h"
#include "bench/render_bench_support.h"
#include "captions/caption_line.h"
#include "render/clip_render_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vantorel;

namespace {

constexpr double kSeconds = 60.0;
constexpr int kRounds = 3;

struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
};

// Runs `work` once; nothing when it failed.
std::optional<Timing> measure(const std::function<bool()>& work) {
    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!work()) return std::nullopt;
    return Timing{timer.elapsed() / 1000.0, bench::cpuSeconds() - cpuBefore};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both runs must use the same encoder: keep the software encoder.
    qputenv("VANTOREL_DISABLE_HW_ENCODE", "1");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    const QString source = dir.filePath("source.mp4");
    if (!bench::makeSource(source, kSeconds)) return 1;
    const core::CropRect crop{0.341796875, 0.0, 0.31640625, 1.0};

    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = kSeconds;
    request.crop = crop;
    request.captions = bench::minuteOfCaptionLines();
    request.outputPath = dir.filePath("clip.mp4");

    const auto bare = [&] {
        return bench::bareEncode(source, dir.filePath("bare.mp4")).has_value();
    };
    const auto render = [&] {
        try {
            render::exportClip(request);
            return true;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "render failed: %s\n", error.what());
            return false;
        }
    };

    const auto cropAndScale = [&] {
        return bench::bareVerticalEncode(source, crop, dir.filePath("vertical.mp4")).has_value();
    };

    std::printf("encoder: %s\n", qPrintable(bench::encoderProfile().codecArguments.join(' ')));
    // The bare encode, the bare crop-and-scale to 1080x1920 (the picture the
    // clip is made of, nothing else) and the render, each round in another
    // order, so a machine growing busier or quieter during the run weighs on
    // all of them alike.
    const std::vector<std::function<bool()>> runs{bare, cropAndScale, render};
    std::vector<std::vector<double>> wall(runs.size()), cpu(runs.size());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const std::size_t which = (k + std::size_t(round)) % runs.size();
            const auto timing = measure(runs[which]);
            if (!timing) return 1;
            wall[which].push_back(timing->wall);
            cpu[which].push_back(timing->cpu);
        }
        std::printf(
            "round %d: bare %.2f s (cpu %.1f s), crop and scale %.2f s (cpu %.1f s), render %.2f s "
            "(cpu %.1f s)\n",
            round + 1, wall[0].back(), cpu[0].back(), wall[1].back(), cpu[1].back(), wall[2].back(),
            cpu[2].back());
    }

    std::printf("bare encode, no filters (median of %d):        %.2f s, cpu %.1f s\n", kRounds,
                median(wall[0]), median(cpu[0]));
    std::printf("bare crop and lanczos scale (median of %d):    %.2f s, cpu %.1f s\n", kRounds,
                median(wall[1]), median(cpu[1]));
    std::printf("clip render with captions (median of %d):      %.2f s, cpu %.1f s\n", kRounds,
                median(wall[2]), median(cpu[2]));
    const double ratio = median(wall[2]) / median(wall[0]);
    std::printf("ratio render/bare, wall:  %.3f (aim <= 1.1: %s)\n", ratio,
                ratio <= 1.1 ? "met" : "NOT met");
    std::printf("ratio render/bare, cpu:   %.3f\n", median(cpu[2]) / median(cpu[0]));
    std::printf("ratio render/crop and scale, wall: %.3f, cpu: %.3f\n",
                median(wall[2]) / median(wall[1]), median(cpu[2]) / median(cpu[1]));
    return 0;
}
