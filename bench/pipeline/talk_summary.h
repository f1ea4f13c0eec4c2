#pragma once

#include "bench/pipeline/analysis_road.h"
#include "bench/pipeline/import_road.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::bench {

// What one video's rounds gave: the medians of the whole analysis, the
// transcription alone and their ratios, and the import road when it ran.
struct VideoFigures {
    QString name;
    double minutes = 0.0;
    double wall = 0.0;
    double cpu = 0.0;
    std::optional<double> alone;
    std::optional<double> ratio;       // whole over the transcription alone
    std::optional<double> leastRatio;  // the least that ratio could be
    double overLeast = 0.0;            // whole over the least its processor time allows
    double peakMegabytes = 0.0;
    double stealPercent = 0.0;
    std::optional<ImportFigures> import;
};

VideoFigures summarise(const QString& name, double duration,
                       const std::vector<RoundFigures>& rounds);

// One line per video, then the aims judged on them.
void printTalks(const std::vector<VideoFigures>& videos);

}  // namespace vantorel::bench
