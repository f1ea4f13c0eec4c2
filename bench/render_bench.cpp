// Clip render against a bare ffmpeg run: a 60 s 1920x1080 30 fps source is
// rendered to a 1080x1920 clip with burned-in captions, and the same source is
// encoded with the same encoder settings and no filters (the floor). Each is
// run three times, alternating, and the medians are compared: wall time, and
// the CPU time of this process and its ffmpeg children, which a machine busy
// with other work disturbs less.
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

    std::printf("encoder: %s\n", qPrintable(bench::encoderProfile().codecArguments.join(' ')));
    std::vector<double> bareWall, bareCpu, renderWall, renderCpu;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate which goes first, so a machine growing busier or quieter
        // during the run weighs on both alike.
        std::optional<Timing> b, r;
        if (round % 2 == 0) {
            b = measure(bare);
            r = b ? measure(render) : std::nullopt;
        } else {
            r = measure(render);
            b = r ? measure(bare) : std::nullopt;
        }
        if (!b || !r) return 1;
        std::printf("round %d: bare %.2f s (cpu %.1f s), render %.2f s (cpu %.1f s)\n", round + 1,
                    b->wall, b->cpu, r->wall, r->cpu);
        bareWall.push_back(b->wall);
        bareCpu.push_back(b->cpu);
        renderWall.push_back(r->wall);
        renderCpu.push_back(r->cpu);
    }

    std::printf("bare encode, no filters (median of %d):   %.2f s, cpu %.1f s\n", kRounds,
                median(bareWall), median(bareCpu));
    std::printf("clip render with captions (median of %d): %.2f s, cpu %.1f s\n", kRounds,
                median(renderWall), median(renderCpu));
    std::printf("ratio render/bare, wall:  %.3f (aim <= 1.1)\n",
                median(renderWall) / median(bareWall));
    std::printf("ratio render/bare, cpu:   %.3f\n", median(renderCpu) / median(bareCpu));
    return 0;
}
