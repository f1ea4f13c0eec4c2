/*
 * Builds the path of a clip's take from its id and converts take paths to and from the relative
 * text kept on the clip. storedPath and resolve share base() as their anchor, so resolve reads
 * back what storedPath wrote.
 */
#include "treatments/model/voice_over_paths.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vantorel::treatments::VoiceOverPaths {

namespace {

QString base() {
    // The folder the stored paths are relative to: the data folder's parent.
    return QFileInfo(core::AppPaths::dataDir()).absolutePath();
}

// canonicalFilePath() is empty for a path that does not exist, so a missing file gets its cleaned
// absolute path instead.
QString canonicalOrClean(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

}  // namespace

std::optional<QString> fileForClip(const QString& clipId) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    if (!plain.match(clipId).hasMatch()) return std::nullopt;
    return QDir(core::AppPaths::voiceoversDir()).filePath("vo_" + clipId + ".m4a");
}

QString storedPath(const QString& absolutePath) {
    return QDir(base()).relativeFilePath(absolutePath);
}

std::optional<QString> resolve(const std::optional<QString>& stored) {
    if (!stored || stored->trimmed().isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(*stored)) return std::nullopt;
    const QString candidate = canonicalOrClean(QDir(base()).filePath(*stored));
    const QString folder = canonicalOrClean(core::AppPaths::voiceoversDir());
    // The added slash rejects a sibling that only shares the prefix, such as
    // "voiceovers_old/a.m4a".
    if (!candidate.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
    return candidate;
}

}  // namespace vantorel::treatments::VoiceOverPaths
