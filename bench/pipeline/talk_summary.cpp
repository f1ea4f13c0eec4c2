/*
 * Boils the rounds of each video down to one set of figures, then prints these as a table and as
 * verdicts on the benchmark's aims. summarise mostly takes medians, so that one slow round weighs
 * little. The aims that name eight cores are judged only on eight, and otherwise print their
 * figures with a note.
 */
#include "bench/pipeline/talk_summary.h"

#include "bench/pipeline/road_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel::bench {

// Needs at least one round, since median cannot take an empty list. The import road stays unset
// here; the caller adds it when it has run.
VideoFigures summarise(const QString& name, double duration,
                       const std::vector<RoundFigures>& rounds) {
    VideoFigures out;
    out.name = name;
    out.minutes = duration / 60.0;
    std::vector<double> walls, cpus, alones, ratios, floors, overs, steals;
    for (const auto& r : rounds) {
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        steals.push_back(r.stealPercent);
        // The least wall time is the processor time spread over the cores: 80 s on 8 cores is 10
        // s, so a wall time of 12 s gives 1.2.
        overs.push_back(r.wall / std::max(r.cpu / cores(), 1e-9));
        out.peakMegabytes = std::max(out.peakMegabytes, r.peakMegabytes);
        // A round without the transcription alone still counts for the figures above, so the three
        // lists below may be shorter. ratio and leastRatio must hold a value whenever alone is
        // set.
        if (!r.alone) continue;
        alones.push_back(r.alone->wall);
        ratios.push_back(*r.ratio());
        floors.push_back(*r.leastRatio());
    }
    out.wall = median(walls);
    out.cpu = median(cpus);
    out.overLeast = median(overs);
    out.stealPercent = median(steals);
    if (!alones.empty()) {
        out.alone = median(alones);
        // The median of the rounds' own ratios, not the ratio of the two medians, so each whole
        // run is set against the transcription of its own round.
        out.ratio = median(ratios);
        out.leastRatio = median(floors);
    }
    return out;
}

// One line per video, then the aims judged on them.
void printTalks(const std::vector<VideoFigures>& videos) {
    std::printf("\n=== the whole analysis against the transcription alone, on %d core(s) ===\n",
                cores());
    std::printf("%-34s %7s %8s %7s %8s %12s %12s %12s %9s\n", "video", "minutes", "whole s",
                "cpu s", "alone s", "whole/alone", "least/alone", "whole/least", "import s");
    for (const auto& v : videos) {
        const auto field = [](const std::optional<double>& value) {
            return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
        };
        // qPrintable points into temporary strings that live until printf returns, so these calls
        // have to stay inside its argument list.
        std::printf("%-34s %7.1f %8.2f %7.1f %8s %12s %12s %12.2f %9s\n",
                    qPrintable(v.name.left(34)), v.minutes, v.wall, v.cpu,
                    qPrintable(field(v.alone)), qPrintable(field(v.ratio)),
                    qPrintable(field(v.leastRatio)), v.overLeast,
                    qPrintable(v.import ? QString::number(v.import->withMaster.complete, 'f', 2)
                                        : QStringLiteral("-")));
    }
    std::printf(
        "(whole/least: the whole analysis over its processor time spread evenly over "
        "the cores; steal: %s %%)\n",
        qPrintable([&] {
            QStringList steals;
            for (const auto& v : videos) steals << QString::number(v.stealPercent, 'f', 1);
            return steals.join(QStringLiteral(", "));
        }()));
    std::printf("\n");
    for (const auto& v : videos)
        std::printf(
            "aim: %.0f minutes within 1.1 x the least its processor time allows on %d "
            "core(s): %.2f (%s)\n",
            v.minutes, cores(), v.overLeast, v.overLeast <= 1.1 ? "met" : "NOT met");
    for (const auto& v : videos) {
        if (!v.import) continue;
        const ImportFigures& f = *v.import;
        // A share of exactly 3 still meets the aim: 1.5 s longer on a road of 50 s. The source's
        // format is not checked here, hence the condition in the "met" text.
        std::printf(
            "aim: the master at most 3 %% of the import road for a constant-rate H.264 talk, "
            "on eight cores: %.1f minutes, master %s (%s), road %.2f s with it, %.2f s without: "
            "share %.1f %% (wait before the analysis %.1f %%) on %d core(s)%s\n",
            v.minutes, qPrintable(f.masterWay), qPrintable(f.withMaster.masterState),
            f.withMaster.complete, f.skipped.complete, f.sharePercent(), f.waitPercent(), cores(),
            cores() == 8
                ? (f.sharePercent() <= 3.0 ? " (met if the source is such a talk)" : " (NOT met)")
                : " (not eight cores)");
    }
    for (const auto& v : videos) {
        if (!v.import) continue;
        // Judged only when the length is less than half a minute off 4: 3.6 minutes counts, 3.5
        // does not.
        std::printf(
            "aim: a 4-minute talk from Start Analysis to clips in the store under 15 s "
            "on eight cores: %.1f minutes in %.2f s on %d core(s)%s\n",
            v.minutes, v.import->withMaster.complete, cores(),
            std::abs(v.minutes - 4.0) < 0.5 && cores() == 8
                ? (v.import->withMaster.complete < 15.0 ? " (met)" : " (NOT met)")
                : " (not the aim's length or cores)");
    }
    double peak = 0.0;
    // The highest peak of the videos is compared with the limit, since a median could hide the one
    // that goes over.
    for (const auto& v : videos) peak = std::max(peak, v.peakMegabytes);
    std::printf("aim: peak memory under 900 MB: %.0f MB on %d core(s) (%s)\n", peak, cores(),
                peak < 900.0 ? "under" : "NOT under");
}

}  // namespace vantorel::bench
