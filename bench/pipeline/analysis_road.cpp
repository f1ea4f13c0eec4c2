/*
 * Times one full analysis of a video, then the transcription of the same video by itself, so that
 * the first can be judged as a multiple of the second. In `runRoadOnce` a `Printer` follows the
 * run, printing steps as they begin and keeping the transcript for the figures printed later. The
 * order within a round matters, since the memory peak and the worker lines of the analysis are
 * read before the second measurement begins. `printMedians` takes the figures of several rounds
 * and reduces them, and both functions end by judging the aims through `printAims`.
 */
#include "bench/pipeline/analysis_road.h"

#include "bench/bench_clock.h"
#include "bench/pipeline/road_figures.h"
#include "pipeline/processing_view_model.h"
#include "platform/process_memory.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace vantorel::bench {
namespace {

// The run itself, with no view model: its phases are printed as the
// processing screen would show its steps.
struct Printer : pipeline::RunObserver {
    // Started by `runRoadOnce` right before the run, so the step times and the round's wall time
    // count from the same zero.
    QElapsedTimer clock;
    // Starts below the first index, 0, so that the first step can be printed too.
    int lastStep = -1;
    // The transcript delivered last, as each delivery replaces the one before; it stays empty when
    // none comes.
    core::TranscriptSegments heard;
    void progress(const core::Progress& p) override {
        using Step = pipeline::ProcessingViewModel::ProcessingStep;
        // A phase's position in this list is cast straight to a `ProcessingStep`, so the list must
        // keep the order of that enum's values or wrong titles are printed.
        static const QStringList order = {
            pipeline::RunPhase::extractingAudio,      pipeline::RunPhase::scanningHeuristics,
            pipeline::RunPhase::understandingVisuals, pipeline::RunPhase::transcribing,
            pipeline::RunPhase::scoringWithAI,        pipeline::RunPhase::generatingThumbnails,
            pipeline::RunPhase::formattingCaptions};
        // A phase that is not in the list gives -1, which is never above `lastStep`, so the next
        // test drops it.
        const int step = int(order.indexOf(p.phase));
        // Steps only move forward: after step 3, a start of step 2 prints nothing, while a start
        // of step 5 prints and step 4 can no longer appear.
        if (!p.startsPhase || step <= lastStep) return;
        lastStep = step;
        print(pipeline::ProcessingViewModel::title(Step(step)));
    }
    void transcript(const core::TranscriptSegments& segments) override { heard = segments; }
    void completed(const QString&, const QString&) override {
        print(pipeline::ProcessingViewModel::title(
            pipeline::ProcessingViewModel::ProcessingStep::complete));
    }
    void print(const QString& title) {
        std::printf("[%7.2fs] %s\n", double(clock.elapsed()) / 1000.0, qPrintable(title));
        std::fflush(stdout);
    }
};

// Writes one line per segment, tab-separated: 1.5 s to 3.25 s becomes 1.50, 3.25 and the text. The
// text is filled in last because a further `arg` would replace any %1 found in the spoken words.
void writeTranscript(const QString& path, const core::TranscriptSegments& heard) {
    QFile text(path);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const auto& segment : heard)
        text.write(QStringLiteral("%1\t%2\t%3\n")
                       .arg(segment.startTime, 0, 'f', 2)
                       .arg(segment.endTime, 0, 'f', 2)
                       .arg(segment.text)
                       .toUtf8());
}

}  // namespace

// The verdicts use the unrounded values, so a ratio of 1.254 is printed as 1.25 and still not met.
// Exactly 1.25 meets the first aim, but exactly 900 MB misses the second. Without a ratio only the
// memory aim is printed.
void printAims(std::optional<double> ratio, double peakMegabytes) {
    if (ratio)
        std::printf("\naim: whole analysis at most 1.25 x the transcription alone: %.2f (%s)\n",
                    *ratio, *ratio <= 1.25 ? "met" : "NOT met");
    std::printf("aim: peak memory under 900 MB on eight cores: %.0f MB on %d core(s) (%s)\n",
                peakMegabytes, cores(), peakMegabytes < 900.0 ? "under" : "NOT under");
}

std::optional<RoundFigures> runRoadOnce(const core::Project& project,
                                        const pipeline::ProcessingOptions& options,
                                        const pipeline::ProcessingServices& services,
                                        core::DatabaseService& store, const QString& video,
                                        double duration, const QDir& work, const QDir* keep) {
    RoundFigures figures;
    std::printf("resident memory before the analysis: %.0f MB\n", platform::residentMegabytes());
    // The peak of this round's analysis alone, not of the rounds before it.
    const bool peakRestarted = platform::restartPeakMemory();
    Printer printer;
    pipeline::AnalysisRun run(project, options, services, &printer);
    // The ticks and the processor seconds are running totals: they are read before and after the
    // run, and only the difference counts. The second readings come before any of the report is
    // printed.
    const bench::MachineTicks ticksBefore = bench::machineTicks();
    printer.clock.start();
    const double cpuBefore = pipeline::processCpuSeconds();
    const pipeline::RunOutcome outcome = run.run();
    figures.wall = double(printer.clock.elapsed()) / 1000.0;
    figures.cpu = pipeline::processCpuSeconds() - cpuBefore;
    figures.stealPercent = bench::stealPercent(ticksBefore, bench::machineTicks());

    std::printf("\nvideo: %s (%.1f s)\n", qPrintable(video), duration);
    if (outcome.kind != pipeline::RunOutcome::Kind::completed) {
        std::printf("run failed: %s\n", qPrintable(outcome.error));
        return std::nullopt;
    }
    std::printf("\nstage                            wall s    cpu s\n");
    for (const auto& t : run.stageTimings()) {
        if (t.cpuSeconds)
            std::printf("%-30s %8.2f %8.2f\n", qPrintable(t.name), t.seconds, *t.cpuSeconds);
        else
            std::printf("%-30s %8.2f %8s\n", qPrintable(t.name), t.seconds, "-");
    }
    // Measured around the whole run rather than summed from the rows above, so it need not equal
    // their sum.
    std::printf("%-30s %8.2f %8.2f\n", "total", figures.wall, figures.cpu);
    if (duration > 0)
        std::printf("real-time factor: %.3f (processing seconds per video second; 1/%.1f)\n",
                    figures.wall / duration, duration / std::max(figures.wall, 1e-9));
    // For example, 120 cpu s within 40 s of wall time print as 3.00.
    std::printf("cores busy on average: %.2f\n", figures.cpu / std::max(figures.wall, 1e-9));
    std::printf("host steal during the run: %.1f %% of the machine's time\n", figures.stealPercent);
    // A child's own peak is not told apart from the memory it was forked
    // with, so only this process's peak is printed.
    figures.peakMegabytes = platform::peakResidentMegabytes();
    std::printf("peak memory: %.0f MB%s\n", figures.peakMegabytes,
                peakRestarted ? "" : " (since the process started)");
    // Taken before the transcription alone starts, so that its lines are not printed under the
    // analysis.
    std::printf("transcription in the run: %s\n", qPrintable(WorkerLines::shared().take()));
    const auto clips = store.fetchClips(project.id);
    std::printf("\n%zu clip(s), transcript segments: %zu\n", clips.size(), printer.heard.size());
    for (const auto& c : clips)
        std::printf("  %3lld  %8.2f – %8.2f  %s\n", static_cast<long long>(c.viralityScore),
                    c.startTime, c.endTime, qPrintable(c.title));
    if (keep) writeTranscript(keep->filePath("transcript.txt"), printer.heard);
    std::printf("resident memory after the analysis: %.0f MB\n", platform::residentMegabytes());

    const bench::MachineTicks aloneBefore = bench::machineTicks();
    // Runs after the peak was stored in `figures`, so its own memory does not count against the
    // analysis. When it gives nothing, the comparisons are skipped and the round still returns its
    // other figures.
    figures.alone = transcribeAlone(video, duration, work);
    figures.aloneStealPercent = bench::stealPercent(aloneBefore, bench::machineTicks());
    if (const auto& alone = figures.alone) {
        std::printf(
            "\ntranscription alone (%d cores, %zu segments): %.2f s wall, %.2f cpu s "
            "(from an audio master made in %.2f s)\n",
            cores(), alone->segments, alone->wall, alone->cpu, alone->masterSeconds);
        std::printf("host steal during the transcription alone: %.1f %%\n",
                    figures.aloneStealPercent);
        std::printf("whole analysis / transcription alone: %.2f (wall), %.2f (cpu)\n",
                    *figures.ratio(), figures.cpu / std::max(alone->cpu, 1e-9));
        std::printf("whole analysis / (audio master + transcription alone): %.2f (wall)\n",
                    figures.wall / std::max(alone->wall + alone->masterSeconds, 1e-9));
        // With 160 cpu s on 8 cores the floor is 20 s; against a transcription of 40 s that is
        // 0.50 x.
        std::printf(
            "least the whole analysis needs on %d cores: %.2f s (its %.1f cpu s spread evenly), "
            "%.2f x the transcription alone\n",
            cores(), figures.cpu / cores(), figures.cpu, *figures.leastRatio());
        std::printf("transcription alone: %s\n", qPrintable(WorkerLines::shared().take()));
        std::printf("resident memory after the transcription alone: %.0f MB\n",
                    platform::residentMegabytes());
    }
    printAims(figures.ratio(), figures.peakMegabytes);
    return figures;
}

void printMedians(const std::vector<RoundFigures>& rounds) {
    std::vector<double> walls, cpus, alones, ratios, floors, steals;
    double peak = 0.0;
    for (const auto& r : rounds) {
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        steals.push_back(r.stealPercent);
        peak = std::max(peak, r.peakMegabytes);
        // From here on only rounds with a transcription alone count, so the three lists below can
        // be shorter than the others but stay equally long.
        if (!r.alone) continue;
        alones.push_back(r.alone->wall);
        ratios.push_back(*r.ratio());
        floors.push_back(*r.leastRatio());
    }
    std::printf("\n=== %zu rounds ===\n", rounds.size());
    for (std::size_t k = 0; k < rounds.size(); ++k) {
        const auto& r = rounds[k];
        std::printf("round %zu: whole %.2f s (cpu %.1f s, steal %.1f %%), peak %.0f MB", k + 1,
                    r.wall, r.cpu, r.stealPercent, r.peakMegabytes);
        if (r.alone)
            std::printf(", alone %.2f s (cpu %.1f s, steal %.1f %%), ratio %.2f", r.alone->wall,
                        r.alone->cpu, r.aloneStealPercent, *r.ratio());
        std::printf("\n");
    }
    std::printf("median whole analysis: %.2f s (cpu %.1f s), host steal %.1f %%\n", median(walls),
                median(cpus), median(steals));
    // One test covers `floors` as well, since both lists are filled together.
    if (!alones.empty()) {
        std::printf("median transcription alone: %.2f s\n", median(alones));
        std::printf("median least ratio the whole's processor time allows: %.2f\n", median(floors));
    }
    std::printf("highest peak memory of the rounds: %.0f MB\n", peak);
    std::printf("over the rounds (median of the rounds' ratios):\n");
    // The median of the ratios is not the ratio of the medians: wholes of 10, 30 and 40 s over 10,
    // 20 and 50 s give 1.0, 1.5 and 0.8, so 1.0, where the medians would give 30 / 20 = 1.5.
    // Memory is judged on the highest peak, so a single round can miss that aim.
    printAims(ratios.empty() ? std::nullopt : std::optional(median(ratios)), peak);
}

}  // namespace vantorel::bench
