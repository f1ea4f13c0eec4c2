/*
 * Finds free names for exported files, checks their folder, moves finished files into place and
 * sweeps up temporary ones left behind. A caller readies the folder with prepareFolder, writes to
 * a partialPath in it and hands that to publish, which pairs the look of uniqueOutputPath with the
 * claim of moveWithoutReplacing until one succeeds. The look reserves nothing; only the move does.
 * No call leaves state in memory for the next: what the sweeps know comes from file names and
 * times, so partialPath, partialPatterns and ownerOf have to agree on the name format.
 */
#include "export/output_files.h"

#include "core/error.h"
#include "core/file_names.h"
#include "language/title_text.h"
#include "media/ffmpeg_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace vantorel::exporting::OutputFiles {

namespace {

// Something is at the path: a file, a folder or a link (even one pointing nowhere).
bool occupied(const QString& path) {
    // exists() follows links and is false for a link to nowhere. Without isSymLink() such a name
    // would be offered as free, and the move onto it would then fail on each try.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool nameTaken(const QDir& dir, const QString& base, const QString& ext,
               const QStringList& companions) {
    if (occupied(dir.filePath(base + QLatin1Char('.') + ext))) return true;
    for (const QString& companion : companions) {
        if (occupied(dir.filePath(base + QLatin1Char('.') + companion))) return true;
    }
    return false;
}

struct NameParts {
    QString base;
    QString ext;
};

// Splits at the last dot, so "Talk.final.mov" gives "Talk.final" and "mov". A name with no dot, or
// only a leading one, is all base and gets "mp4"; "Talk." gets it too.
NameParts splitName(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {fileName, QStringLiteral("mp4")};
    const QString ext = fileName.mid(dot + 1);
    return {fileName.left(dot), ext.isEmpty() ? QStringLiteral("mp4") : ext};
}

// Makes the folder and those above it; 0, or the reason the first one that
// could not be made gives (a file in the way is "Not a directory").
int makeFolders(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    qsizetype next = 1;  // past the root's "/"
    // Walks the prefixes from the top: "/a/b" tries "/a", then "/a/b", after which next is past
    // the end.
    while (next <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), next);
        if (end < 0) end = path.size();
        const QByteArray prefix = QFile::encodeName(path.left(end));
        next = end + 1;
        // Creating first and looking afterwards leaves no gap: a folder that another process makes
        // at the same moment is accepted by the stat below, as is one already there or a link to
        // one.
        if (::mkdir(prefix.constData(), 0777) == 0) continue;
        // Kept now because stat may overwrite errno.
        const int cause = errno;
        struct stat info {};
        if (::stat(prefix.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) continue;
            return ENOTDIR;
        }
        return cause;
    }
    return 0;
}

}  // namespace

QString fileNameForTitle(const QString& title) {
    return core::FileNames::fromText(
        language::cleanTitleText(title.isEmpty() ? QStringLiteral("Clip") : title),
        QStringLiteral(".mp4"), {QStringLiteral("Clip")});
}

QString uniqueOutputPath(const QString& folder, const QString& fileName,
                         const QStringList& companionSuffixes) {
    const QDir dir(folder);
    const NameParts parts = splitName(fileName);
    if (!nameTaken(dir, parts.base, parts.ext, companionSuffixes)) {
        return dir.filePath(parts.base + QLatin1Char('.') + parts.ext);
    }
    for (int n = 2; n <= 9999; ++n) {
        const QString base = parts.base + QLatin1Char(' ') + QString::number(n);
        if (!nameTaken(dir, base, parts.ext, companionSuffixes)) {
            return dir.filePath(base + QLatin1Char('.') + parts.ext);
        }
    }
    // This last name is not checked for being free; the exclusive move in publish still keeps it
    // from replacing a file.
    return dir.filePath(parts.base + QLatin1Char(' ') +
                        QString::number(QDateTime::currentSecsSinceEpoch()) + QLatin1Char('.') +
                        parts.ext);
}

void prepareFolder(const QString& folder, FolderCreationFailure onCreationFailure) {
    // QDir takes an empty path as the working directory, so a blank setting is refused before
    // anything is made there.
    if (folder.trimmed().isEmpty()) throw media::FFmpegError::outputFolderNotWritable(folder);
    if (const int cause = makeFolders(folder)) {
        if (onCreationFailure == FolderCreationFailure::notWritable)
            throw media::FFmpegError::outputFolderNotWritable(folder);
        throw core::Error(QStringLiteral("Could not create the export folder %1: %2.")
                              .arg(QDir::toNativeSeparators(folder),
                                   QString::fromLocal8Bit(std::strerror(cause))));
    }
    // Writable means a file can actually be made here (a read-only mount or
    // an access list can say no where the permission bits say yes).
    const QString probe = partialPath(folder, QStringLiteral("probe"));
    // O_EXCL makes sure the probe is a new file and not one already there. If the process dies
    // before the unlink, the name still matches the sweep patterns.
    const int fd =
        ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw media::FFmpegError::outputFolderNotWritable(folder);
    ::close(fd);
    ::unlink(QFile::encodeName(probe).constData());
}

// The "-" after the process id is where ownerOf stops reading digits, and the UUID keeps two
// partials of one process apart. Being in the destination folder lets publish finish with a
// rename.
QString partialPath(const QString& folder, const QString& suffix) {
    return QDir(folder).filePath(QStringLiteral(".vantorel-part-p%1-").arg(::getpid()) +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QLatin1Char('.') + suffix);
}

namespace {

const QStringList& partialPatterns() {
    static const QStringList patterns{QStringLiteral(".vantorel-part-*"),
                                      QStringLiteral("temp_.vantorel-part-*"),
                                      QStringLiteral("tmp_bookend_*.mp4")};
    return patterns;
}

// The process that made a partial, from its name; nothing for names without one.
std::optional<pid_t> ownerOf(const QString& fileName) {
    const QString mark = QStringLiteral(".vantorel-part-p");
    const qsizetype at = fileName.indexOf(mark);
    if (at < 0) return std::nullopt;
    const qsizetype from = at + mark.size();
    const qsizetype end = fileName.indexOf(QLatin1Char('-'), from);
    if (end <= from) return std::nullopt;
    bool ok = false;
    const qlonglong pid = fileName.mid(from, end - from).toLongLong(&ok);
    // kill() takes zero and negative numbers as process groups, and a number too large for pid_t
    // would be cut down to some other process's id, so both count as no owner.
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool isGone(pid_t pid) {
    // Signal 0 sends nothing and only asks. A process of another user fails with EPERM, which
    // means it exists, so only ESRCH counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int removeAbandonedPartials(const QString& folder, qint64 maxAgeSeconds) {
    const QDir dir(folder);
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSeconds);
    int removed = 0;
    for (const QFileInfo& info : dir.entryInfoList(partialPatterns(), QDir::Files | QDir::Hidden)) {
        if (info.lastModified().toUTC() < cutoff && QFile::remove(info.filePath())) ++removed;
    }
    return removed;
}

int removeOrphanedPartials(const QString& folder, qint64 maxAgeSeconds) {
    const QDir dir(folder);
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSeconds);
    int removed = 0;
    for (const QFileInfo& info : dir.entryInfoList(partialPatterns(), QDir::Files | QDir::Hidden)) {
        const auto owner = ownerOf(info.fileName());
        // This process's own partials go by age alone. So do those whose id has since been given
        // to a new process, since that id looks alive.
        const bool orphaned = owner && *owner != ::getpid() && isGone(*owner);
        if ((orphaned || info.lastModified().toUTC() < cutoff) && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

bool moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) return false;
    // These three codes mean the exclusive rename is not supported here; other errors are real
    // failures, and errno stays set for publish to report.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // The file system cannot rename without replacing: claim the name with an
    // exclusive create, then move over our own empty claim.
    const int fd = ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    // This rename replaces the empty claim made above. If it fails, the claim is deleted so that
    // no empty file stays under a visible name.
    if (::rename(src.constData(), dst.constData()) == 0) return true;
    ::unlink(dst.constData());
    return false;
}

QString publish(const QString& partial, const QString& folder, const QString& fileName,
                const QStringList& companionSuffixes) {
    // Each try takes the first free name; a name taken between the look and
    // the move (another export) makes the next try look again.
    int cause = EEXIST;
    // Someone else removed the unfinished file (another Vantorel clearing the
    // same folder, a cleaner): that is the failure, not the name.
    if (!QFileInfo::exists(partial)) throw media::FFmpegError::exportFileRemoved(folder);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString target = uniqueOutputPath(folder, fileName, companionSuffixes);
        errno = 0;
        if (moveWithoutReplacing(partial, target)) return target;
        cause = errno;
        // Another try helps only when the name was taken in the meantime and the partial is still
        // there. Otherwise the next move would fail for the same reason.
        if (!occupied(target) || !QFileInfo::exists(partial)) break;
    }
    throw core::Error(QStringLiteral("Could not save the exported file as \"%1\" in %2: %3.")
                          .arg(fileName, QDir::toNativeSeparators(folder),
                               QString::fromLocal8Bit(std::strerror(cause ? cause : EIO))));
}

QString withSuffix(const QString& path, const QString& suffix) {
    // Only the last extension goes, as in splitName: "Talk.final.mp4" with "srt" gives
    // "Talk.final.srt", the very name nameTaken looks for beside the video.
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

}  // namespace vantorel::exporting::OutputFiles
