#include "core/disk_space.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace vantorel::core::DiskSpace {

bool saysDiskFull(const QString& text) {
    return text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Disk quota exceeded"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

qint64 availableBytes(const QString& path) {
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

}  // namespace vantorel::core::DiskSpace
