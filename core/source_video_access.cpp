#include "core/source_video_access.h"

#include "core/json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <QDateTime>

#include <sys/stat.h>

#include <charconv>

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

QString shortestSeconds(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains('.')) text += QStringLiteral(".0");
    return text;
}

// The file the bookmark was made of, as it recorded it.
std::optional<FileIdentity> bookmarkedIdentity(const std::optional<QByteArray>& data) {
    if (!data) return std::nullopt;
    const auto object = json::parseObject(*data);
    if (!object || object->value(QStringLiteral("kind")).toString() != kKind) return std::nullopt;
    bool deviceRead = false;
    bool inodeRead = false;
    const FileIdentity identity{
        object->value(QStringLiteral("device")).toString().toLongLong(&deviceRead),
        object->value(QStringLiteral("inode")).toString().toLongLong(&inodeRead)};
    if (!deviceRead || !inodeRead) return std::nullopt;
    return identity;
}

bool sameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a && b && a->device == b->device && a->inode == b->inode;
}

// Whether the ready master read at `masterPath` is the user's source file
// under a second name, so that writing over the original writes over it. A
// master that is the source's own file (at its path, or as its bookmark found
// it) is one whatever the row says of how it was made: a row written by
// another build, or by hand, must not let another video through. Otherwise
// only a master the row says was made by linking; another name alone (a
// backup made with hard links) does not make a copy, encode or clone the
// user's file.
bool masterIsTheSourceFile(const Project& project, const QString& masterPath) {
    const auto master = identityOf(masterPath);
    if (sameFile(master, identityOf(project.sourceVideoURL)) ||
        sameFile(master, bookmarkedIdentity(project.sourceVideoBookmarkData)))
        return true;
    return project.cfrMasterMadeBy == QLatin1String("linking");
}

}  // namespace

SourceChangedError::SourceChangedError(const QString& projectTitle)
    : Error(QStringLiteral("The video of \"%1\" changed since it was analyzed, so its clips no "
                           "longer match it. Import the video again to make clips of it as it "
                           "is now.")
                .arg(projectTitle)) {}

QString SourceChangedError::shortMessage() {
    return QStringLiteral("The video changed since it was analyzed.");
}

std::optional<QString> fileFingerprint(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    const double seconds = static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0;
    return QStringLiteral("v2_%1_%2").arg(info.size()).arg(shortestSeconds(seconds));
}

std::optional<ExpectedVideo> expectedVideo(const Project& project, const QString& readPath) {
    if (!project.cfrMasterSourceFingerprint || project.cfrMasterSourceFingerprint->isEmpty())
        return std::nullopt;
    const bool readsTheMaster = project.cfrMasterStatus == QLatin1String("ready") &&
                                project.cfrMasterURL && *project.cfrMasterURL == readPath;
    if (readsTheMaster && !masterIsTheSourceFile(project, readPath)) return std::nullopt;
    return ExpectedVideo{readPath, *project.cfrMasterSourceFingerprint, project.title};
}

void requireUnchanged(const ExpectedVideo& expected) {
    // A missing file is its caller's to report, in its own words.
    const auto now = fileFingerprint(expected.path);
    if (!now || *now == expected.fingerprint) return;
    throw SourceChangedError(expected.projectTitle);
}

void requireUnchanged(const Project& project, const QString& readPath) {
    if (const auto expected = expectedVideo(project, readPath)) requireUnchanged(*expected);
}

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

SourceVideoHandle SourceVideoHandle::openUnchanged(const Project& project) {
    return ReadableVideo::open(project).handle();
}

ReadableVideo::ReadableVideo(const Project& project)
    : handle_(SourceVideoHandle::open(project)),
      path_(handle_.path()),
      expected_(expectedVideo(project, path_)) {}

ReadableVideo ReadableVideo::open(const Project& project) {
    ReadableVideo video(project);
    try {
        video.recheck();
    } catch (...) {
        video.handle_.stopAccessing();
        throw;
    }
    return video;
}

ReadableVideo ReadableVideo::openToCheckLater(const Project& project) {
    return ReadableVideo(project);
}

void ReadableVideo::recheck() const {
    if (expected_) requireUnchanged(*expected_);
}

QString shownVideoPath(const Project& project) {
    return project.playbackSourcePath();
}

bool HeldVideo::open(const Project& project) {
    try {
        video_ = ReadableVideo::open(project);
        return true;
    } catch (const SourceChangedError& error) {
        refuse(error.userMessage());
        return false;
    }
}

bool HeldVideo::stillReadable() {
    if (!video_) return false;
    try {
        video_->recheck();
        return true;
    } catch (const SourceChangedError& error) {
        refuse(error.userMessage());
        return false;
    }
}

std::optional<QString> HeldVideo::readablePath() {
    if (!stillReadable() || video_->path().isEmpty()) return std::nullopt;
    return video_->path();
}

void HeldVideo::refuse(const QString& sentence) {
    video_.reset();
    if (refusal_) return;
    refusal_ = sentence;
    if (onRefused_) onRefused_(sentence);
}

}  // namespace vantorel::core
