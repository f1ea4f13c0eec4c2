#pragma once

#include <QString>

// Clears the application's temporary folder of what killed runs left behind
// (audio masters, transcription windows, run folders: tens of megabytes per
// run). Only that folder's own entries go; symbolic links are left alone and
// never followed, so nothing outside it is touched. Nothing is removed while
// a run of this or another live process may own the files.
namespace vantorel::app::TempFolderSweep {

struct Result {
    bool skipped = false;  // a live process is analysing: nothing removed
    int removedEntries = 0;
    qint64 removedBytes = 0;
};

// Sweeps `folder` (the application's temporary folder when empty).
Result sweep(const QString& folder = {});

}  // namespace vantorel::app::TempFolderSweep
