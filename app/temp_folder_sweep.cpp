#include "app/temp_folder_sweep.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "pipeline/analysis_state_record.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>

namespace vantorel::app::TempFolderSweep {

namespace {

using pipeline::AnalysisStateRecord;

// True when another live process holds a lease on the folder. Leases of
// processes that are gone are removed on the way.
bool anotherProcessIsAnalysing(const QDir& dir) {
    const QString own = QFileInfo(AnalysisStateRecord::ownLeasePath()).fileName();
    for (const QString& name :
         dir.entryList({AnalysisStateRecord::leaseFilePattern()}, QDir::Files | QDir::Hidden)) {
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

Result sweep(const QString& folder) {
    Result result;
    const QDir dir(folder.isEmpty() ? core::AppPaths::tempDir() : folder);
    if (!dir.exists()) return result;
    if (AnalysisStateRecord::anyRunningHere() || anotherProcessIsAnalysing(dir)) {
        qCInfo(lcApp).noquote() << "[Vantorel] Temporary folder in use; not swept";
        result.skipped = true;
        return result;
    }
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;  // not ours to follow or remove
        if (QDir::match(AnalysisStateRecord::leaseFilePattern(), entry.fileName())) continue;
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
