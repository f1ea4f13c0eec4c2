/*
 * Builds hand-off file names and writes text files in two stages: the bytes go to a partial file
 * first, and publish then gives it its final name. Failures come back as a sentence in
 * HandoffWrite, with the path left empty. Publishing is reached only after a successful write.
 */
#include "export/handoff/handoff_files.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_names.h"
#include "export/output_files.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace vantorel::exporting {

QString handoffProjectFileName(const QString& projectTitle, const QString& extension) {
    core::FileNames::Options options;
    options.space = QLatin1Char('_');
    return core::FileNames::fromText(projectTitle, QStringLiteral("_Vantorel.") + extension,
                                     options);
}

HandoffWrite writeHandoffText(const QString& folder, const QString& fileName, const QString& text,
                              const QStringList& companionSuffixes) {
    HandoffWrite result;
    const QString partial = OutputFiles::partialPath(folder, QFileInfo(fileName).suffix());
    const auto outcome = core::AtomicFile::write(partial, text.toUtf8());
    // A full disk is tested before the general failure, so the user gets advice to act on rather
    // than the bare reason.
    if (outcome.diskFull) {
        result.error = QObject::tr(
            "Not enough disk space. Free some space on the drive that holds "
            "the export folder and try again.");
        return result;
    }
    if (!outcome) {
        result.error = outcome.reason;
        return result;
    }
    try {
        result.path = OutputFiles::publish(partial, folder, fileName, companionSuffixes);
    } catch (const core::Error& error) {
        // publish reports failure by throwing; without this removal the partial file could stay
        // behind in the folder.
        QFile::remove(partial);
        result.error = error.userMessage();
    }
    return result;
}

}  // namespace vantorel::exporting
