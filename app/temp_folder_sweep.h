#pragma once

#include <QString>
#include <QStringList>

// Clears the application's temporary folder of what killed runs left behind
// (audio masters, transcription windows, run folders, renders' scratch: tens
// of megabytes per run), and the export and montage folders of the partial
// files of killed exports. Only those folders' own entries go; symbolic links
// are left alone and never followed, so nothing outside them is touched.
// Nothing is removed while a run of this or another live process may own the
// files (every process that writes in the temporary folder holds its lease).
// The partial files of killed master and proxy encodes, and of killed speech
// model downloads, go too.
namespace vantorel::app::TempFolderSweep {

struct Result {
    bool skipped = false;  // a live process is using the folder: nothing removed
    int removedEntries = 0;
    qint64 removedBytes = 0;
    int removedPartials = 0;       // in the export folders
    int removedMediaPartials = 0;  // of killed master and proxy encodes
    int removedModelPartials = 0;  // of killed model downloads, in the models folder
};

// Sweeps `folder` (the application's temporary folder when empty), then
// removes the partial files of exports and montages in `exportFolders` whose
// maker is gone (OutputFiles::removeOrphanedPartials): another Vantorel on
// another data folder may be exporting to the same folder.
Result sweep(const QString& folder = {}, const QStringList& exportFolders = {});

// The folders exports and montages write to: the export settings' folder and
// the default one.
QStringList exportFolders();

}  // namespace vantorel::app::TempFolderSweep
