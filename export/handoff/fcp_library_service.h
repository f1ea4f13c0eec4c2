#pragma once

#include "core/cancellation.h"
#include "core/error.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <utility>
#include <vector>

// A Final Cut Pro library bundle as a folder on disk: recognising one, and
// copying exported media into the application's own folder inside it. Final
// Cut Pro itself does not run here; a document "opened in Final Cut Pro" goes
// to the desktop's default application for its type.
namespace vantorel::exporting::FCPLibraryService {

class LibraryError : public core::Error {
public:
    enum class Kind { invalidLibrary, copyFailed };
    LibraryError(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A folder named "*.fcpbundle" (exactly, lower case) holding "CurrentVersion.flexolibrary".
bool validateLibrary(const QString& libraryPath);

// "Original Media/Vantorel Exports" inside the library, created with parents.
// Throws LibraryError (invalidLibrary) or core::Error when it cannot be made.
QString ensureExportsFolder(const QString& libraryPath);

// Copies the file into the exports folder under its own name and returns the
// copy's path. A file already there with the same content (or the source
// itself) is used as it is; a different file of that name is never replaced,
// the copy takes the next free "name 2.ext", "name 3.ext", ... instead, so
// earlier timelines keep their media. The copy appears under its final name
// only once complete. Throws LibraryError or core::Error.
QString copyFileIntoLibrary(const QString& sourcePath, const QString& libraryPath);

// Copies each clip's file in order; a later pair of the same clip replaces
// its entry. The first failure stops the run and is thrown; copies made so
// far stay. No pairs: nothing is created. A cancelled token stops the run
// between files with core::CancelledError.
QHash<QUuid, QString> copyMediaIntoLibrary(
    const std::vector<std::pair<QUuid, QString>>& pairs, const QString& libraryPath,
    const core::CancellationToken& token = core::CancellationToken::none());

// Hands the document to the desktop's default application for it. Reports
// nothing. Call on the main thread.
void openInFinalCutPro(const QString& documentPath);

}  // namespace vantorel::exporting::FCPLibraryService
