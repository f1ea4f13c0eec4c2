/*
 * Copies the source to a hidden, uniquely named file in the destination's folder, then swaps it in
 * with one rename. A failure at either step removes that temporary before throwing.
 */
#include "platform/desktop_files.h"

#include "platform/desktop_error.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUuid>

#include <cstdio>

namespace vantorel::platform {

void replaceFileAtomically(const QString& source, const QString& destination) {
    const QFileInfo dest(destination);
    // For /a/logo.png the temporary is /a/.logo.png.<uuid>.part. Sharing the folder keeps both
    // names on one file system, as the rename needs.
    const QString temp = dest.absolutePath() + QStringLiteral("/.") + dest.fileName() +
                         QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".part");
    if (!QFile::copy(source, temp)) {
        QFile::remove(temp);
        throw DesktopError(QObject::tr("Could not copy %1.").arg(QFileInfo(source).fileName()));
    }
    // rename(2) replaces the destination in one step on the same file system.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(dest.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        throw DesktopError(QObject::tr("Could not replace %1.").arg(dest.fileName()));
    }
}

}  // namespace vantorel::platform
