/*
 * Computes where the application keeps its files: each path hangs off dataDir(), mostly through
 * sub(), so changing that one function moves the whole tree. The path functions only build a
 * string, except scratchPath(), which also creates the temp folder and takes its lease. Nothing is
 * cached here, so the location is looked up on each call.
 */
#include "core/app_paths.h"

#include "core/temporary_folder_lease.h"

#include <QDir>
#include <QStandardPaths>

namespace vantorel::core::AppPaths {

namespace {
QString sub(const QString& relative) {
    return QDir(dataDir()).filePath(relative);
}
}  // namespace

QString dataDir() {
    // GenericDataLocation carries no application name, so the folder name is added here and does
    // not depend on the name set in QCoreApplication.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Vantorel.ai"));
}

QString databasePath() {
    return sub(QStringLiteral("vantorel.db"));
}
QString tempDir() {
    return sub(QStringLiteral("temp"));
}
QString scratchPath(const QString& name) {
    const QString folder = tempDir();
    QDir().mkpath(folder);  // a failure shows when the scratch file cannot be made
    TemporaryFolderLease::hold();
    return QDir(folder).filePath(name);
}
QString mediaDir() {
    return sub(QStringLiteral("media"));
}
QString thumbnailsDir() {
    return sub(QStringLiteral("thumbnails"));
}
QString exportsDir() {
    return sub(QStringLiteral("exports"));
}
QString voiceoversDir() {
    return sub(QStringLiteral("voiceovers"));
}
QString brandkitDir() {
    return sub(QStringLiteral("brandkit"));
}
QString brandkitFontsDir() {
    return sub(QStringLiteral("brandkit/fonts"));
}
QString whisperModelsDir() {
    return sub(QStringLiteral("models/whisper"));
}
QString binariesDir() {
    return sub(QStringLiteral("Binaries"));
}
QString proxiesDir() {
    return sub(QStringLiteral("proxies/v3"));
}
QString downloadsDir() {
    return sub(QStringLiteral("downloads"));
}

bool ensureTree() {
    bool ok = true;
    for (const QString& dir : {dataDir(), tempDir(), mediaDir(), thumbnailsDir(), exportsDir(),
                               voiceoversDir(), brandkitDir(), brandkitFontsDir(),
                               whisperModelsDir(), binariesDir(), proxiesDir(), downloadsDir()}) {
        // mkpath() stands before `ok`, so one failure does not short-circuit the rest. It also
        // returns true for a folder that exists, so the call can be repeated.
        ok = QDir().mkpath(dir) && ok;
    }
    return ok;
}

}  // namespace vantorel::core::AppPaths
