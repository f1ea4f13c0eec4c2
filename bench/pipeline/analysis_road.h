#pragma once

#include "bench/pipeline/road_figures.h"
#include "bench/pipeline/transcription_alone.h"
#include "core/database_service.h"
#include "pipeline/analysis_run.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace vantorel::bench {

// The road's two aims, judged on `ratio` (the whole
// over the transcription alone, when it ran) and `peakMegabytes`.
void printAims(std::optional<double> ratio, double peakMegabytes);

// One round's figures: the whole analysis and, after it, the transcription
// alone.
struct RoundFigures {
    double wall = 0.0;
    double cpu = 0.0;
    double peakMegabytes = 0.0;
    double stealPercent = 0.0;  // of the machine's time during the whole analysis
    std::optional<TranscriptionAlone> alone;
    double aloneStealPercent = 0.0;

    // The whole over the transcription alone, when it ran.
    std::optional<double> ratio() const {
        if (!alone) return std::nullopt;
        return wall / std::max(alone->wall, 1e-9);
    }
    // The least that ratio could be: no order of the whole's work ends before
    // its processor time spread evenly over the cores.
    std::optional<double> leastRatio() const {
        if (!alone) return std::nullopt;
        return cpu / cores() / std::max(alone->wall, 1e-9);
    }
};

// The whole analysis of `project` and then its transcription alone, each
// figure printed; nothing when the analysis failed. `keep`, when given, gets
// the transcript.
std::optional<RoundFigures> runRoadOnce(const core::Project& project,
                                        const pipeline::ProcessingOptions& options,
                                        const pipeline::ProcessingServices& services,
                                        core::DatabaseService& store, const QString& video,
                                        double duration, const QDir& work, const QDir* keep);

// The rounds' medians; the ratio is each round's whole over the transcription
// alone right after it, so a host growing busier or quieter between rounds
// weighs on both sides of each ratio alike.
void printMedians(const std::vector<RoundFigures>& rounds);

}  // namespace vantorel::bench
