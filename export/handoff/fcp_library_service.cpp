/*
 * Brings media into a library bundle in a fixed order: check the bundle, create the exports
 * folder, pick a destination name, then write the file. The batch copy repeats that whole sequence
 * for each pair, so the bundle is checked again before every file. Nothing is remembered between
 * calls; what the folder already holds decides whether a source is reused, keeps its own name or
 * takes a numbered one.
 */
#include "export/handoff/fcp_library_service.h"

#include "platform/desktop.h"
#include "platform/desktop_error.h"
#include "platform/desktop_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUrl>

namespace vantorel::exporting::FCPLibraryService {

namespace {

QString describe(LibraryError::Kind kind, const QString& detail) {
    switch (kind) {
        case LibraryError::Kind::invalidLibrary:
            return QStringLiteral("Not a valid Final Cut Pro library: ") + detail;
        case LibraryError::Kind::copyFailed:
            return QStringLiteral("Failed to copy media to FCP library: ") + detail;
    }
    // Reached only by a value outside the enumerators, since both cases return above.
    return detail;
}

bool sameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so without the first test two
    // missing files would count as the same one.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

bool sameContent(const QString& a, const QString& b) {
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    // Equal sizes also let the loop below stop at the end of the first file without checking that
    // the second has ended.
    if (!infoA.isFile() || !infoB.isFile() || infoA.size() != infoB.size()) return false;
    QFile fileA(a);
    QFile fileB(b);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly)) return false;
    // Reading 1 MiB at a time keeps large media from being loaded whole.
    constexpr qint64 chunk = 1 << 20;
    while (!fileA.atEnd()) {
        if (fileA.read(chunk) != fileB.read(chunk)) return false;
    }
    return true;
}

// The first of "name.ext", "name 2.ext", ... that is free or already holds
// this source's content.
std::pair<QString, bool> destinationFor(const QString& source, const QDir& folder) {
    const QFileInfo info(source);
    const QString base = info.completeBaseName();
    // The dot belongs to the suffix, so "take.1.mp4" becomes "take.1 2.mp4" and a name without an
    // extension gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int number = 1;; ++number) {
        const QString name =
            number == 1 ? info.fileName() : base + QStringLiteral(" %1").arg(number) + suffix;
        const QString candidate = folder.filePath(name);
        const QFileInfo existing(candidate);
        // exists() follows links and is false for a dangling one; the second test makes such a
        // link count as a taken name.
        if (!existing.exists() && !existing.isSymLink()) return {candidate, false};
        if (sameFile(source, candidate) || sameContent(source, candidate)) return {candidate, true};
    }
}

}  // namespace

LibraryError::LibraryError(Kind kind, const QString& detail)
    : core::Error(describe(kind, detail)), kind_(kind) {}

bool validateLibrary(const QString& libraryPath) {
    const QFileInfo info(libraryPath);
    if (info.suffix() != QLatin1String("fcpbundle")) return false;
    if (!info.isDir()) return false;
    const QFileInfo marker(
        QDir(libraryPath).filePath(QStringLiteral("CurrentVersion.flexolibrary")));
    return marker.exists() || marker.isSymLink();
}

QString ensureExportsFolder(const QString& libraryPath) {
    if (!validateLibrary(libraryPath))
        throw LibraryError(LibraryError::Kind::invalidLibrary, libraryPath);
    const QString folder =
        QDir(libraryPath).filePath(QStringLiteral("Original Media/Vantorel Exports"));
    if (!QDir().mkpath(folder))
        throw core::Error(QObject::tr("Could not create the folder %1.").arg(folder));
    return folder;
}

QString copyFileIntoLibrary(const QString& sourcePath, const QString& libraryPath) {
    const QDir folder(ensureExportsFolder(libraryPath));
    const auto [destination, alreadyThere] = destinationFor(sourcePath, folder);
    if (alreadyThere) return destination;
    // A missing source matches no existing file, so it arrives here with a free name and is
    // rejected before anything is written.
    if (!QFileInfo(sourcePath).isFile()) {
        throw LibraryError(LibraryError::Kind::copyFailed,
                           QObject::tr("%1 does not exist.").arg(sourcePath));
    }
    try {
        platform::replaceFileAtomically(sourcePath, destination);
    } catch (const platform::DesktopError& error) {
        throw LibraryError(LibraryError::Kind::copyFailed, error.userMessage());
    }
    return destination;
}

QHash<QUuid, QString> copyMediaIntoLibrary(const std::vector<std::pair<QUuid, QString>>& pairs,
                                           const QString& libraryPath,
                                           const core::CancellationToken& token) {
    QHash<QUuid, QString> copies;
    for (const auto& [clipID, source] : pairs) {
        // Checked before each file, so a cancellation during the last copy goes unnoticed and the
        // full map is returned.
        token.throwIfCancelled();
        copies.insert(clipID, copyFileIntoLibrary(source, libraryPath));
    }
    return copies;
}

void openInFinalCutPro(const QString& documentPath) {
    platform::desktop::openUrl(QUrl::fromLocalFile(documentPath));
}

}  // namespace vantorel::exporting::FCPLibraryService
