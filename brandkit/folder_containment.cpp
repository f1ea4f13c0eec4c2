#include "brandkit/folder_containment.h"

#include <QFileInfo>

namespace vantorel::brandkit {

bool isInsideFolder(const QString& folder, const QString& path) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty()) return false;
    return target.startsWith(root + QLatin1Char('/'));
}

}  // namespace vantorel::brandkit
