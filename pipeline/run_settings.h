#pragma once

namespace vantorel::pipeline {

// The user's clip-length and scan choices as the settings hold them. A run
// reads them once when it is made (ProcessingOptions::settings); its stages
// take them from the run, so a change in the settings window never reaches a
// run half-way, and a test sets them without touching the settings.
struct RunSettings {
    int semanticMaxDuration = 0;  // "semanticMaxDuration" as stored; 0: unset
    int semanticMinDuration = 0;  // "semanticMinDuration" as stored; 0: unset
    bool fastPipeline = false;    // "enable_fast_pipeline_v2"

    // What the settings hold now.
    static RunSettings stored();

    bool operator==(const RunSettings&) const = default;
};

}  // namespace vantorel::pipeline
