#include "core/source_video_access.h"

#include "core/json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <sys/stat.h>

namespace vantorel::core {

namespace {

const QString kKind = QStringLiteral("vantorel.fileBookmark");

struct FileIdentity {
    qint64 device = 0;
    qint64 inode = 0;
};

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<qint64>(info.st_dev), static_cast<qint64>(info.st_ino)};
}

struct ResolvedBookmark {
    QString path;
    bool stale = false;
};

std::optional<ResolvedBookmark> resolveOnce(const QByteArray& data) {
    const auto object = json::parseObject(data);
    if (!object || object->value(QStringLiteral("kind")).toString() != kKind) return std::nullopt;
    const QString path = object->value(QStringLiteral("path")).toString();
    if (path.isEmpty()) return std::nullopt;
    const auto identity = identityOf(path);
    if (!identity) return std::nullopt;  // nothing at that path any more
    const bool sameFile =
        object->value(QStringLiteral("device")).toString() == QString::number(identity->device) &&
        object->value(QStringLiteral("inode")).toString() == QString::number(identity->inode);
    return ResolvedBookmark{path, !sameFile};
}

}  // namespace

QByteArray SourceVideoHandle::makeBookmark(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto identity = identityOf(absolute);
    if (!identity) return {};
    QJsonObject o;
    o.insert(QStringLiteral("kind"), kKind);
    o.insert(QStringLiteral("path"), absolute);
    // Device and inode as text: JSON numbers would lose 64-bit precision.
    o.insert(QStringLiteral("device"), QString::number(identity->device));
    o.insert(QStringLiteral("inode"), QString::number(identity->inode));
    return json::toText(o).toUtf8();
}

std::optional<QUrl> SourceVideoHandle::resolveBookmark(const QByteArray& data) {
    const auto first = resolveOnce(data);
    if (!first) return std::nullopt;
    const QUrl url = QUrl::fromLocalFile(first->path);
    if (!first->stale) return url;
    // A different file now stands at the path: refresh the bookmark in memory
    // (never written back) and resolve it once more.
    const QByteArray refreshed = makeBookmark(first->path);
    if (refreshed.isEmpty()) return url;
    const auto second = resolveOnce(refreshed);
    return second ? QUrl::fromLocalFile(second->path) : url;
}

bool SourceVideoHandle::startAccessing(const QUrl& url) {
    const QFileInfo info(url.toLocalFile());
    return info.exists() && info.isFile() && info.isReadable();
}

void SourceVideoHandle::stopAccessing() {
    didStartAccess = false;
}

SourceVideoHandle SourceVideoHandle::open(const Project& project) {
    if (project.cfrMasterStatus == QLatin1String("ready") && project.cfrMasterURL &&
        QFileInfo::exists(*project.cfrMasterURL)) {
        return {QUrl::fromLocalFile(*project.cfrMasterURL), false};
    }
    if (project.sourceVideoBookmarkData) {
        if (const auto resolved = resolveBookmark(*project.sourceVideoBookmarkData)) {
            return {*resolved, startAccessing(*resolved)};
        }
    }
    return {QUrl::fromLocalFile(project.sourceVideoURL), false};
}

}  // namespace vantorel::core
