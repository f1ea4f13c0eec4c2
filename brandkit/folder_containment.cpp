/*
 * Tells whether a path lies inside a folder, with links resolved, and deletes a file or a whole
 * tree, with links left unresolved.
 */
#include "brandkit/folder_containment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantorel::brandkit {

bool isInsideFolder(const QString& folder, const QString& path) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty()) return false;
    // The added slash keeps siblings out: "/data/kit2/a.png" is not inside "/data/kit".
    return target.startsWith(root + QLatin1Char('/'));
}

bool removeWithoutFollowingLinks(const QString& path) {
    const QFileInfo entry(path);
    // exists() follows links, so a dangling link would otherwise pass for already gone.
    if (!entry.isSymLink() && !entry.exists()) return true;
    // isDir() follows links: ask about the link first.
    if (entry.isSymLink() || !entry.isDir()) return QFile::remove(path);
    bool emptied = true;
    const QDir folder(path);
    for (const QFileInfo& child : folder.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot)) {
        // The call stands before && so that one failure does not spare the remaining children.
        emptied = removeWithoutFollowingLinks(child.filePath()) && emptied;
    }
    return emptied && QDir().rmdir(path);
}

}  // namespace vantorel::brandkit
