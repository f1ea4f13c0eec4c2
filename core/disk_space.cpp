/*
 * Recognises a full disk from the text of an error, measures the free bytes behind a path and
 * words the shortage message. A volume that cannot be read counts as having no room, and a
 * negative figure becomes zero both when measuring and when wording.
 */
#include "core/disk_space.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>

namespace vantorel::core::DiskSpace {

bool saysDiskFull(const QString& text) {
    return text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Disk quota exceeded"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

qint64 availableBytes(const QString& path) {
    // With only /videos present, /videos/new/a.mp4 is measured at /videos. The root is its own
    // parent, which ends the climb.
    QFileInfo where(path);
    // A file or folder not made yet has no volume of its own: ask its parent.
    while (!where.exists() && !where.absolutePath().isEmpty() &&
           where.absoluteFilePath() != where.absolutePath())
        where = QFileInfo(where.absolutePath());
    QStorageInfo storage(where.absoluteFilePath());
    if (!storage.isValid()) return 0;
    storage.refresh();
    return std::max<qint64>(storage.bytesAvailable(), 0);
}

QString shortageSentence(qint64 requiredBytes, qint64 availableBytes) {
    constexpr double kGiB = 1073741824.0;
    const double need = static_cast<double>(requiredBytes) / kGiB * 10.0;
    const double room = static_cast<double>(std::max<qint64>(availableBytes, 0)) / kGiB * 10.0;
    double needTenths = std::round(need);
    double roomTenths = std::round(room);
    // For 2.04 needed and 2.01 free both round to 20 tenths; ceil and floor then give 21 and 20,
    // shown as 2.1 and 2.0.
    if (needTenths <= roomTenths && requiredBytes > availableBytes) {
        needTenths = std::ceil(need);
        roomTenths = std::floor(room);
    }
    // One decimal with '.', whatever the user's locale.
    return QStringLiteral("Insufficient disk space. Need %1 GB, only %2 GB available.")
        .arg(QString::number(needTenths / 10.0, 'f', 1),
             QString::number(roomTenths / 10.0, 'f', 1));
}

}  // namespace vantorel::core::DiskSpace
