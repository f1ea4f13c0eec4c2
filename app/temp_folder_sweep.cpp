#include "app/temp_folder_sweep.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/temporary_folder_lease.h"
#include "export/model/export_settings.h"
#include "export/output_files.h"
#include "media/media_transcodes.h"
#include "pipeline/analysis_state_record.h"
#include "transcription/model_download_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>

namespace vantorel::app::TempFolderSweep {

namespace {

using pipeline::AnalysisStateRecord;

namespace Lease = core::TemporaryFolderLease;

// True when another live process holds a lease on the folder. Leases of
// processes that are gone are removed on the way.
bool anotherProcessUsesTheFolder(const QDir& dir) {
    const QString own = QFileInfo(Lease::ownPath()).fileName();
    for (const QString& name : dir.entryList({Lease::filePattern()}, QDir::Files | QDir::Hidden)) {
        if (name == own) continue;
        QLockFile probe(dir.filePath(name));
        probe.setStaleLockTime(0);  // only a dead owner makes a lease stale
        if (probe.tryLock(0)) {
            probe.unlock();  // and removes the stale file
            continue;
        }
        if (probe.error() == QLockFile::LockFailedError) return true;
    }
    return false;
}

qint64 sizeOf(const QFileInfo& entry) {
    if (!entry.isDir()) return entry.size();
    qint64 total = 0;
    QDirIterator it(entry.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
    }
    return total;
}

}  // namespace

QStringList exportFolders() {
    QStringList folders{exporting::ExportSettings::load().outputFolder,
                        core::AppPaths::exportsDir()};
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

Result sweep(const QString& folder, const QStringList& exportFolders) {
    Result result;
    const QDir dir(folder.isEmpty() ? core::AppPaths::tempDir() : folder);
    if (AnalysisStateRecord::anyRunningHere() ||
        (dir.exists() && anotherProcessUsesTheFolder(dir))) {
        qCInfo(lcApp).noquote() << "[Vantorel] Temporary folder in use; not swept";
        result.skipped = true;
        return result;
    }
    // A killed export's or montage's partial file, often hundreds of
    // megabytes, would otherwise wait for a later export there to find it a
    // day old.
    for (const QString& exports : exportFolders)
        result.removedPartials += exporting::OutputFiles::removeOrphanedPartials(exports);
    if (result.removedPartials > 0)
        qCInfo(lcApp).noquote() << QStringLiteral(
                                       "[Vantorel] Removed %1 partial export file(s) left by "
                                       "killed exports")
                                       .arg(result.removedPartials);
    // A killed master or proxy encode leaves its partial file (tens to
    // hundreds of megabytes) that no project names.
    for (const QString& media : {core::AppPaths::mediaDir(), core::AppPaths::proxiesDir()})
        result.removedMediaPartials += media::removeOrphanedPartials(media);
    if (result.removedMediaPartials > 0)
        qCInfo(lcApp).noquote()
            << QStringLiteral(
                   "[Vantorel] Removed %1 partial master or proxy file(s) left by "
                   "killed encodes")
                   .arg(result.removedMediaPartials);
    // A killed model download leaves up to a few gigabytes under a name no
    // download reads again.
    result.removedModelPartials =
        media::removeOrphanedPartials(transcription::ModelDownloadService::modelsDirectory());
    if (result.removedModelPartials > 0)
        qCInfo(lcApp).noquote()
            << QStringLiteral(
                   "[Vantorel] Removed %1 partial model file(s) left by killed downloads")
                   .arg(result.removedModelPartials);
    if (!dir.exists()) return result;
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;  // not ours to follow or remove
        if (QDir::match(Lease::filePattern(), entry.fileName())) continue;
        const qint64 bytes = sizeOf(entry);
        // removeRecursively never follows a link inside the folder.
        const bool removed = entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                           : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            qCWarning(lcApp).noquote()
                << "[Vantorel] Could not remove a temporary entry:" << entry.fileName();
            continue;
        }
        ++result.removedEntries;
        result.removedBytes += bytes;
    }
    if (result.removedEntries > 0)
        qCInfo(lcApp).noquote() << QStringLiteral(
                                       "[Vantorel] Swept %1 temporary item(s), %2 bytes, left "
                                       "by earlier runs")
                                       .arg(result.removedEntries)
                                       .arg(result.removedBytes);
    return result;
}

}  // namespace vantorel::app::TempFolderSweep
