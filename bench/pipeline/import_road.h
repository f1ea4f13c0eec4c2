#pragma once

#include "core/database_service.h"
#include "pipeline/analysis_run.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace vantorel::bench {

// The road the import screen runs, from Start Analysis to the clips in the
// store: the project is made as the import screen makes it (the chosen file
// read, the free-space check, the constant-frame-rate master, the first
// save), then the processing view model runs the analysis on a worker thread
// and brings its reports back to this thread's event loop, the thumbnails are
// made and the clips saved as on the desktop. A master copied from the
// source runs beside the analysis, as on the desktop; an encoded one before
// it. The editing proxy, which the desktop starts once the clips are saved,
// is left out.
struct ImportRoad {
    double wait = 0.0;          // Start Analysis → the analysis starts (project saved)
    double masterReady = -1.0;  // Start Analysis → the master recorded on the row
    double firstClips = -1.0;   // the grid's first clips (the run's early results)
    double complete = 0.0;      // the run complete, every clip in the store
    double cpu = 0.0;
    std::size_t clips = 0;
    QString masterState;  // "ready at 30 fps", "failed" or "none"
};

struct ImportFigures {
    // The master made on its own, before the roads: its wall and processor
    // seconds (ffprobe's and ffmpeg's), its size and how it was made.
    double masterWall = 0.0;
    double masterCpu = 0.0;
    double masterMegabytes = 0.0;
    QString masterWay;
    ImportRoad withMaster;
    ImportRoad skipped;  // the same road with the master step left out
    // How much longer the road is with the master than without it: the
    // median of the pairs' differences, each pair taken under the same load.
    double pairedLengthening = 0.0;
    double lengthening() const { return pairedLengthening; }
    double sharePercent() const {
        return 100.0 * lengthening() / std::max(withMaster.complete, 1e-9);
    }
    double waitPercent() const {
        return 100.0 * withMaster.wait / std::max(withMaster.complete, 1e-9);
    }
};

// The master on its own, then the import road with it and without it, each
// on a fresh store (the road transcribes as a new user's run does).
std::optional<ImportFigures> runImportRoad(core::DatabaseService& store, const QDir& work,
                                           const QString& video, double duration, int pairs,
                                           const pipeline::ProcessingOptions& options,
                                           const pipeline::ProcessingServices& services);

}  // namespace vantorel::bench
