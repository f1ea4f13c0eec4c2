/*
 * Turns a list of chapters into YouTube description text, for the clipboard or a text file, and
 * keeps the list in the project row as JSON. Both ways out run validate() first and throw before
 * they touch anything if a rule is broken. The cached list carries a fingerprint of the source
 * video. Reading it back compares that fingerprint, then asks the file itself, and then validates
 * the list again before it is offered as current.
 */
#include "chapters/chapter_export_service.h"

#include "chapters/chapters_error.h"
#include "chapters/chapters_logging.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/clock_text.h"
#include "core/file_names.h"
#include "core/json.h"
#include "core/source_video_access.h"
#include "export/model/export_settings.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantorel::chapters::ChapterExportService {
namespace {

// Seconds between 1970-01-01 and 2001-01-01 (UTC), the stored dates' origin.
constexpr double kReferenceDateOffset = 978307200.0;
constexpr int kFileTitleLength = 60;

std::vector<Chapter> sortedByTime(const std::vector<Chapter>& chapters) {
    auto sorted = chapters;
    // Stable, so chapters with equal times keep the order they were given in. The caller's list is
    // left as it is.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Chapter& a, const Chapter& b) { return a.timestamp < b.timestamp; });
    return sorted;
}

// Shortest decimal form that reads back as the same double, with at least one
// fractional digit ("0.0", "3600.0", "1234.56").
QString shortestDouble(double value) {
    char buffer[64];
    // Without a format argument, to_chars gives the shortest text that reads back to the same
    // double, which fits easily in 64 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // A whole number such as 3600 comes out as "3600" and gets ".0". Exponent forms such as
    // "1e+22", infinity and NaN are left alone.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) &&
        !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The title on one line: each run of line breaks (and the spaces around it)
// becomes one space, so one chapter never adds a second line to the
// description, which YouTube would read as a chapter of its own or reject.
QString singleLineTitle(const QString& title) {
    // For "Part 1 \r\n  Setup" the match runs from the space before the break to the last space
    // after it, giving "Part 1 Setup". Breaks at either end turn into spaces that trimmed()
    // removes.
    static const QRegularExpression lineBreaks(QStringLiteral(
        "[ \\t]*[\\n\\r\\v\\f\\x{85}\\x{2028}\\x{2029}][\\s\\x{85}\\x{2028}\\x{2029}]*"));
    return QString(title).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

}  // namespace

Chapter Chapter::make(double timestamp, const QString& title, Source source) {
    // Each call creates a new id, so two chapters with the same time and title still differ.
    return {QUuid::createUuid(), timestamp, title, source};
}

// These words are written into the cached JSON. If one is changed, lists stored with the old word
// no longer decode.
QString rawValue(Chapter::Source source) {
    switch (source) {
        case Chapter::Source::opener:
            return QStringLiteral("opener");
        case Chapter::Source::overlay:
            return QStringLiteral("overlay");
        case Chapter::Source::speech:
            return QStringLiteral("speech");
        case Chapter::Source::semantic:
            return QStringLiteral("semantic");
        case Chapter::Source::merged:
            return QStringLiteral("merged");
    }
    return {};
}

std::optional<Chapter::Source> sourceFromRawValue(const QString& text) {
    // Compares against rawValue(), so the two directions cannot disagree. A new source has to be
    // added to this list too, or its stored chapters will not read back.
    for (auto s : {Chapter::Source::opener, Chapter::Source::overlay, Chapter::Source::speech,
                   Chapter::Source::semantic, Chapter::Source::merged})
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

QString ValidationError::message() const {
    // Which fields hold something depends on the kind: count for too few chapters, first for an
    // empty title, and first and second for the two length rules.
    switch (kind) {
        case Kind::tooFewChapters:
            return QStringLiteral("YouTube needs at least %1 chapters (found %2).")
                .arg(kMinimumChapters)
                .arg(count);
        case Kind::gapTooSmall:
            return QStringLiteral("Chapters must be at least 10s apart (%1 \u2192 %2).")
                .arg(formatTimestamp(first), formatTimestamp(second));
        case Kind::emptyTitle:
            return QStringLiteral("Chapter at %1 needs a title.").arg(formatTimestamp(first));
        case Kind::missingZeroStart:
            return QStringLiteral("The first chapter must start at 0:00.");
        case Kind::videoTooShort:
            return QStringLiteral(
                       "Video is too short for YouTube chapters (need enough room for %1 "
                       "markers).")
                .arg(kMinimumChapters);
        case Kind::lastChapterTooShort:
            return QStringLiteral("The last chapter must be at least 10s long (%1 \u2192 %2).")
                .arg(formatTimestamp(first), formatTimestamp(second));
    }
    return {};
}

std::optional<ValidationError> validate(const std::vector<Chapter>& chapters,
                                        std::optional<double> videoDuration) {
    using Kind = ValidationError::Kind;
    // Returns the first broken rule, so the order decides which message the user sees. Without a
    // known duration, this check and the last chapter's are skipped.
    if (videoDuration && *videoDuration < kMinimumDuration)
        return ValidationError{Kind::videoTooShort};
    // Has to come before the look at sorted.front(), which needs a chapter to be there.
    if (int(chapters.size()) < kMinimumChapters)
        return ValidationError{Kind::tooFewChapters, int(chapters.size())};
    const auto sorted = sortedByTime(chapters);
    if (sorted.front().timestamp > kOpeningTolerance)
        return ValidationError{Kind::missingZeroStart};
    for (const auto& c : sorted)
        if (c.title.trimmed().isEmpty()) return ValidationError{Kind::emptyTitle, 0, c.timestamp};
    // In time order, comparing neighbours is enough, since no other pair can be closer. Exact
    // times count, not the rounded text: 0 and 9.6 fail a ten second minimum even though 9.6
    // rounds to 10.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double a = sorted[i - 1].timestamp;
        const double b = sorted[i].timestamp;
        if (b - a < kMinimumGap) return ValidationError{Kind::gapTooSmall, 0, a, b};
    }
    // YouTube wants every chapter, the last one too, to last ten seconds.
    if (videoDuration && std::isfinite(*videoDuration)) {
        const double last = sorted.back().timestamp;
        if (*videoDuration - last < kMinimumGap)
            return ValidationError{Kind::lastChapterTooShort, 0, last, *videoDuration};
    }
    return std::nullopt;
}

QString formatTimestamp(double seconds) {
    return core::clockText(seconds, core::ClockForm::hours, core::ClockRounding::nearest);
}

QString descriptionText(const std::vector<Chapter>& chapters) {
    QStringList lines;
    // Sorted here as well, because validate() sorts only its own copy and the caller's list may be
    // in any order.
    for (const auto& c : sortedByTime(chapters))
        lines << formatTimestamp(c.timestamp) + QLatin1Char(' ') + singleLineTitle(c.title);
    return lines.join(QLatin1Char('\n'));
}

void copyToPasteboard(const std::vector<Chapter>& chapters, std::optional<double> videoDuration) {
    if (const auto rule = validate(chapters, videoDuration)) throw ChaptersError::invalid(*rule);
    // The clipboard exists only with a GUI application. In a process without one the cast gives
    // null, and the function returns without copying or throwing.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) return;
    clipboard->clear();
    clipboard->setText(descriptionText(chapters));
}

// Prefers a fingerprint already recorded on the project, first the one for cfrMaster, then the one
// for editingMedia. Only when both are missing or empty is one built from the file.
QString sourceFingerprint(const core::Project& project) {
    if (project.cfrMasterSourceFingerprint && !project.cfrMasterSourceFingerprint->isEmpty())
        return *project.cfrMasterSourceFingerprint;
    if (project.editingMediaSourceFingerprint && !project.editingMediaSourceFingerprint->isEmpty())
        return *project.editingMediaSourceFingerprint;
    qint64 size = 0;
    double modified = 0.0;
    struct stat info {};
    // If the file cannot be read, size and time stay 0. The result is then "path|0|0.0|duration"
    // rather than an error.
    if (::stat(QFile::encodeName(project.sourceVideoURL).constData(), &info) == 0) {
        size = qint64(info.st_size);
        modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    }
    // Stored lists are matched against this text exactly, so a change to the order, separator or
    // number format makes every list saved with such a fingerprint count as out of date. An
    // example is "/v/a.mp4|1048576|1700000000.5|12.0".
    return QStringList{project.sourceVideoURL, QString::number(size), shortestDouble(modified),
                       shortestDouble(project.duration)}
        .join(QLatin1Char('|'));
}

QString chaptersFileName(const QString& title) {
    core::FileNames::Options options;
    options.maxCharacters = kFileTitleLength;
    return core::FileNames::fromText(title, QStringLiteral("_chapters.txt"), options);
}

QString exportFolder() {
    // An empty setting means no folder was chosen, and the app's own exports folder is used.
    const QString folder = exporting::ExportSettings::load().outputFolder;
    return folder.isEmpty() ? core::AppPaths::exportsDir() : folder;
}

QString writeTextFile(const std::vector<Chapter>& chapters, std::optional<double> videoDuration,
                      const QString& title, const QString& folder) {
    if (const auto rule = validate(chapters, videoDuration)) throw ChaptersError::invalid(*rule);
    // Made absolute and cleaned so that it can be compared as text with the target's folder
    // further down, even if the caller passed a relative path.
    const QString folderPath = QDir::cleanPath(QDir(folder).absolutePath());
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(folderPath))
        throw ChaptersError::fileFailed(
            QStringLiteral("Could not create the folder \u201C%1\u201D.").arg(folderPath));
    const QString name = chaptersFileName(title);
    const QString path = QDir(folderPath).filePath(name);
    // The name comes from the project's title (for downloads, the web page's):
    // it must land in the chosen folder and never write through a link.
    const QFileInfo target(path);
    // With the folder "/out", a name of "../x" would resolve to "/", which differs from "/out" and
    // is refused.
    if (QDir::cleanPath(target.absolutePath()) != folderPath || target.isSymLink())
        throw ChaptersError::fileFailed(
            QStringLiteral("Could not write \u201C%1\u201D in that folder.").arg(name));
    const auto written = core::AtomicFile::write(path, descriptionText(chapters).toUtf8());
    // Checked ahead of the general failure so that a full disk gets the message that tells the
    // user what to do.
    if (written.diskFull)
        throw ChaptersError::fileFailed(
            QStringLiteral("Not enough disk space to write \u201C%1\u201D. Free some space on "
                           "the drive that holds that folder and try again.")
                .arg(name));
    if (!written)
        throw ChaptersError::fileFailed(
            QStringLiteral("Could not write \u201C%1\u201D: %2").arg(name, written.reason));
    return path;
}

QString encodeCached(const CachedChapters& cached) {
    QJsonArray chapters;
    for (const auto& c : cached.chapters) {
        // JSON has no way to write NaN or infinity, so such a time is refused here instead of
        // being stored as something that cannot be read back.
        if (!std::isfinite(c.timestamp)) throw ChaptersError::encodingFailed();
        chapters.append(QJsonObject{
            {QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("timestamp"), c.timestamp},
            {QStringLiteral("title"), c.title},
            {QStringLiteral("source"), rawValue(c.source)},
        });
    }
    // Milliseconds since 1970 become seconds since 2001: 978307210000 ms gives 10.0.
    const double generatedAt =
        double(cached.generatedAt.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
    // The validity test is needed besides the finite one, because a converted integer is finite
    // even for an invalid date.
    if (!cached.generatedAt.isValid() || !std::isfinite(generatedAt))
        throw ChaptersError::encodingFailed();
    const QJsonObject root{{QStringLiteral("chapters"), chapters},
                           {QStringLiteral("sourceFingerprint"), cached.sourceFingerprint},
                           {QStringLiteral("generatedAt"), generatedAt}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// All or nothing: one chapter with a missing field, a malformed id or an unknown source makes the
// whole list unusable, so callers never see a partial one.
std::optional<CachedChapters> decodeCached(const std::optional<QString>& json) {
    if (!json) return std::nullopt;
    const auto root = core::json::parseObject(*json);
    if (!root) return std::nullopt;
    try {
        CachedChapters cached;
        for (const auto& value : core::json::requireArray(*root, QStringLiteral("chapters"))) {
            if (!value.isObject()) return std::nullopt;
            const auto o = value.toObject();
            Chapter c;
            c.id = QUuid::fromString(core::json::requireString(o, QStringLiteral("id")));
            // QUuid::fromString() reports malformed text as a null id, not as an error.
            if (c.id.isNull()) return std::nullopt;
            c.timestamp = core::json::requireNumber(o, QStringLiteral("timestamp"));
            c.title = core::json::requireString(o, QStringLiteral("title"));
            const auto source =
                sourceFromRawValue(core::json::requireString(o, QStringLiteral("source")));
            if (!source) return std::nullopt;
            c.source = *source;
            cached.chapters.push_back(c);
        }
        cached.sourceFingerprint =
            core::json::requireString(*root, QStringLiteral("sourceFingerprint"));
        const double seconds = core::json::requireNumber(*root, QStringLiteral("generatedAt"));
        // Rounding to the nearest millisecond undoes the small error of storing seconds as a
        // double, so 10.0 comes back as 978307210000 ms.
        cached.generatedAt = QDateTime::fromMSecsSinceEpoch(
            qint64(std::llround((seconds + kReferenceDateOffset) * 1000.0)), Qt::UTC);
        return cached;
    } catch (const core::json::DecodeError&) {
        return std::nullopt;
    }
}

std::optional<CachedChapters> cachedForTheVideo(const core::Project& project) {
    auto cached = decodeCached(project.chaptersJSON);
    // The text comparison comes first, so the video is opened only for a list that could still be
    // used.
    if (!cached || cached->sourceFingerprint != sourceFingerprint(project)) return std::nullopt;
    // The fingerprint is the one recorded at the analysis: a video written
    // over since then still has it on the row, so the file itself is asked.
    try {
        (void)core::ReadableVideo::open(project);
    } catch (const core::SourceChangedError& error) {
        qCInfo(lcChapters).noquote() << "[Chapters] cached list not used:" << error.userMessage();
        return std::nullopt;
    }
    return cached;
}

std::optional<std::vector<Chapter>> currentCachedChapters(const core::Project& project) {
    const auto cached = cachedForTheVideo(project);
    // The list is held against the project's present duration, so one that no longer fits the
    // rules is not offered, even though its fingerprint matches.
    if (!cached || validate(cached->chapters, project.duration)) return std::nullopt;
    return cached->chapters;
}

// Stores the list with the fingerprint and time of this moment and returns a changed copy of the
// project. The project passed in stays as it was, so after a throw the caller still holds the old
// state. The list is not validated here; currentCachedChapters() does that when it is read.
core::Project saveCached(const std::vector<Chapter>& chapters, const core::Project& project,
                         core::DatabaseService& database) {
    CachedChapters cached{chapters, sourceFingerprint(project), QDateTime::currentDateTimeUtc()};
    // Encode before touching anything, so a list that cannot be stored never
    // clears the cache that is there.
    const QString json = encodeCached(cached);
    if (!database.isOpen())
        throw ChaptersError::storeFailed(QStringLiteral("The project store is not open."));
    core::Project updated = project;
    updated.chaptersJSON = json;
    updated.updatedAt = QDateTime::currentDateTimeUtc();
    try {
        // Only these two columns are written, so other values in this copy of the project cannot
        // overwrite newer ones in the row.
        database.updateProjectColumns(
            updated, {core::Project::Column::chaptersJSON, core::Project::Column::updatedAt});
    } catch (const core::DatabaseError& e) {
        throw ChaptersError::storeFailed(e.userMessage());
    }
    return updated;
}

}  // namespace vantorel::chapters::ChapterExportService
