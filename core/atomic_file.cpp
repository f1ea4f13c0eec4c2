/*
 * Writes a file whole through QSaveFile and reports the result as an Outcome. write() goes from
 * opening through permissions, parts, flush and commit to a last size check, and success is
 * reported only when the size on disk matches the total. Each failure on the way leaves through
 * failed(), which settles the reason, decides whether the disk was full and logs it.
 */
#include "core/atomic_file.h"

#include "core/disk_space.h"
#include "core/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantorel::core::AtomicFile {

namespace {

// `neededBytes` is 0 for failures before any byte is written, so that little room left does not by
// itself count as a full disk there.
Outcome failed(const QString& path, const QString& reason, qint64 neededBytes) {
    Outcome outcome;
    outcome.reason = reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason;
    // The system's words may be translated; the room left says it too.
    outcome.diskFull = DiskSpace::saysDiskFull(outcome.reason) ||
                       DiskSpace::availableBytes(QFileInfo(path).absolutePath()) < neededBytes;
    qCWarning(lcApp).noquote() << QStringLiteral("[Files] Could not write %1: %2")
                                      .arg(QFileInfo(path).fileName(), outcome.reason);
    return outcome;
}

}  // namespace

Outcome write(const QString& path, std::initializer_list<QByteArrayView> parts,
              std::optional<QFileDevice::Permissions> permissions) {
    qint64 total = 0;
    for (const QByteArrayView part : parts) total += part.size();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(path, file.errorString(), 0);
    if (permissions && !file.setPermissions(*permissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(path, reason, 0);
    }
    for (const QByteArrayView part : parts) {
        if (file.write(part.data(), part.size()) != part.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return failed(path, reason, total);
        }
    }
    // The last bytes sit in Qt's buffer until here; a full disk shows now.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(path, reason, total);
    }
    if (!file.commit()) return failed(path, file.errorString(), total);
    const qint64 size = QFileInfo(path).size();
    // The rename has already replaced any earlier file here, so the removal leaves no file under
    // the name. An empty input gives 0 on both sides and counts as written.
    if (size != total) {
        QFile::remove(path);
        return failed(path,
                      QStringLiteral("Only %1 of %2 bytes reached the disk.").arg(size).arg(total),
                      total);
    }
    Outcome outcome;
    outcome.written = true;
    return outcome;
}

}  // namespace vantorel::core::AtomicFile
