#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "core/app_paths.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "core/scored_time_range.h"
#include "core/source_video_access.h"

#include <QElapsedTimer>
#include <QString>

#include <cmath>
#include <optional>
#include <vector>

namespace vantorel::pipeline {

// The working values of one run, owned by the worker thread.
struct ProcessingRunContext {
    core::Project project;
    QString sourcePath;
    QString masterPath;  // removed when the run ends
    QString windowFolder;
    double duration = 0.0;
    QElapsedTimer clock;
};

// What the picture and sound scans of the full road found.
struct ScanOutputs {
    std::vector<core::ScoredTimeRange> ranges;      // highlight windows
    std::vector<core::ActivitySegment> activities;  // shots, by start
    std::optional<analysis::ASMRAudioAnalyzer::AudioFeatures> features;
};

// The ranges clip generation scores on, and the action peaks it leans on.
struct PeakRouting {
    std::vector<core::ScoredTimeRange> scoringRanges;
    std::vector<core::ScoredTimeRange> peakWindows;
};

// "Prefix 42%" with the whole percent of a fraction.
inline QString percentText(const QString& prefix, double f) {
    return prefix + QString::number(int(std::trunc(f * 100.0))) + QLatin1Char('%');
}

// Seconds since the timer started, two decimals.
inline QString seconds(const QElapsedTimer& t) {
    return QString::number(double(t.elapsed()) / 1000.0, 'f', 2);
}

}  // namespace vantorel::pipeline
