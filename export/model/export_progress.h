#pragma once

#include <QString>

#include <functional>

namespace vantorel::exporting {

// The phase of one clip's export, stored and compared by its raw text.
enum class ExportPhase {
    preparing,   // "preparing": inputs are being gathered
    encoding,    // "encoding": the render or the audio mix is running
    finalizing,  // "finalizing": sidecars and hand-off files are being written
};
QString rawValue(ExportPhase phase);

// One progress report of an export run.
struct ExportProgress {
    int clipIndex = 0;  // from 0
    int totalClips = 0;
    double clipProgress = 0.0;     // the current clip within its phase, 0...1
    double overallProgress = 0.0;  // the whole run, 0...1
    QString currentClipTitle;      // as stored (may be empty)
    ExportPhase phase = ExportPhase::preparing;
    QString phaseDetail;  // the line under the progress bar

    bool operator==(const ExportProgress&) const = default;
};

// Called on the export's own thread; a screen hops to its thread itself.
using ExportProgressCallback = std::function<void(const ExportProgress&)>;

}  // namespace vantorel::exporting
