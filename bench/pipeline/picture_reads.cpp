/*
 * Runs the picture work of the analysis in separate pieces, one after another, and prints a row of
 * timings for each. The full scan comes first because the face detection works on the frames it
 * hands over. The seeking sample needs nothing from either and runs last.
 */
#include "bench/pipeline/picture_reads.h"

#include "analysis/content_scan_service.h"
#include "analysis/faceless_voice_over_profile.h"
#include "core/error.h"
#include "pipeline/processing_view_model.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace vantorel::bench {

void printPictureReadsAlone(const QString& video, double duration) {
    const auto timed = [&](const char* name, const std::function<void()>& piece) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = pipeline::processCpuSeconds();
        // A piece that throws gets a failure line in place of its figures, and the pieces after it
        // still run.
        try {
            piece();
        } catch (const std::exception& e) {
            std::printf("%-44s failed: %s\n", name, qPrintable(core::userMessage(e)));
            return;
        }
        const double wall = double(clock.elapsed()) / 1000.0;
        const double cpu = pipeline::processCpuSeconds() - cpuBefore;
        // The last column divides by the minutes of video: 20 processor seconds for a 240 s video
        // give 5.00. The floor keeps a zero duration from dividing by zero.
        std::printf("%-44s %8.2f %8.2f %10.2f\n", name, wall, cpu,
                    cpu / std::max(duration / 60.0, 1e-9));
    };
    std::printf("\npicture reads alone                            wall s    cpu s  cpu s/min\n");
    namespace FVO = analysis::FacelessVoiceOver;
    std::optional<std::vector<platform::ImageFrame>> faceFrames;
    timed("picture and sound scan, face frames included",
          [&] { faceFrames = analysis::ContentScanService::scanAll(video).faceFrames; });
    if (faceFrames) {
        std::printf("  of which the face sample's %zu frames, read beside the grid's\n",
                    faceFrames->size());
        timed("faces looked for in the read's frames", [&] { FVO::faceSampleOf(*faceFrames); });
    } else {
        std::printf("  the read did not give the face sample's frames\n");
    }
    // Lets the decoded frames go, so the seeking sample does not run with them still in memory.
    faceFrames.reset();
    timed("face sample by ten seeks (when it cannot)",
          [&] { FVO::sampleFaceHitRate(video, FVO::kDefaultFrames); });
}

}  // namespace vantorel::bench
