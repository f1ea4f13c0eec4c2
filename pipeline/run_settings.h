#pragma once

#include "analysis/semantic_segmentation.h"

namespace vantorel::pipeline {

// The user's clip-length, segmentation and scan choices as the settings hold
// them. A run reads them once when it is made (ProcessingOptions::settings);
// its stages take them from the run, so a change in the settings window never
// reaches a run half-way, and a test sets them without touching the settings.
struct RunSettings {
    int semanticMaxDuration = 0;             // "semanticMaxDuration" as stored; 0: unset
    int semanticMinDuration = 0;             // "semanticMinDuration" as stored; 0: unset
    int speechRichnessWordThreshold = 0;     // "speechRichnessWordThreshold"; 0: unset
    double semanticCohesionThreshold = 0.0;  // "semanticCohesionThreshold"; 0: unset
    bool fastPipeline = false;               // "enable_fast_pipeline_v2"

    // What the settings hold now.
    static RunSettings stored();

    // The choices the segmentation takes.
    analysis::SegmentationChoices segmentation() const;

    bool operator==(const RunSettings&) const = default;
};

}  // namespace vantorel::pipeline
