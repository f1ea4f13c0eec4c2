#pragma once

#include "core/database_service.h"
#include "core/error.h"
#include "core/project.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The chapters' vocabulary and rules: the chapter record, YouTube's chapter
// rules with their messages, the description text, the clipboard copy, the
// fingerprint that ties a cached list to one state of the source video, and
// the cache stored on the project ("chaptersJSON").
namespace vantorel::chapters {

namespace ChapterExportService {

// One chapter marker.
struct Chapter {
    // Where the boundary came from; stored by these names.
    enum class Source { opener, overlay, speech, semantic, merged };

    QUuid id;
    double timestamp = 0.0;  // seconds from the start of the source video
    QString title;           // as typed; the rules and the text trim it
    Source source = Source::semantic;

    static Chapter make(double timestamp, const QString& title, Source source);
    bool operator==(const Chapter&) const = default;
};

QString rawValue(Chapter::Source source);
std::optional<Chapter::Source> sourceFromRawValue(const QString& text);

// The cached result of a generation.
struct CachedChapters {
    std::vector<Chapter> chapters;  // in saved order
    QString sourceFingerprint;
    QDateTime generatedAt;
    bool operator==(const CachedChapters&) const = default;
};

// The first broken rule.
struct ValidationError {
    enum class Kind {
        tooFewChapters,
        gapTooSmall,
        emptyTitle,
        missingZeroStart,
        videoTooShort,
        lastChapterTooShort,
    };
    Kind kind = Kind::tooFewChapters;
    int count = 0;        // tooFewChapters
    double first = 0.0;   // gapTooSmall; emptyTitle's time; lastChapterTooShort's start
    double second = 0.0;  // gapTooSmall; lastChapterTooShort's video end

    QString message() const;
    bool operator==(const ValidationError&) const = default;
};

inline constexpr int kMinimumChapters = 3;
inline constexpr double kMinimumGap = 9.95;       // a gap of exactly this passes
inline constexpr double kMinimumDuration = 20.0;  // shorter videos get no chapters
inline constexpr double kOpeningTolerance = 0.5;

// The first broken rule of the list (judged in time order), or nothing. With a
// duration the video length and the last chapter's length are tested too.
std::optional<ValidationError> validate(const std::vector<Chapter>& chapters,
                                        std::optional<double> videoDuration);

// One line per chapter in time order: "M:SS Title" (or "H:MM:SS Title"),
// joined by line feeds, none after the last; line breaks inside a title
// become spaces. Does not validate.
QString descriptionText(const std::vector<Chapter>& chapters);

// Validates, then puts the description text on the clipboard. Throws
// ChaptersError (invalid) and leaves the clipboard alone on a broken rule.
void copyToPasteboard(const std::vector<Chapter>& chapters, std::optional<double> videoDuration);

// "M:SS" below an hour, else "H:MM:SS"; whole seconds rounded half away from
// zero, negative times as 0:00.
QString formatTimestamp(double seconds);

// The text that ties a cache to the project's source: the master's or the
// proxy's fingerprint, else "path|size|mtime|duration". Never fails.
QString sourceFingerprint(const core::Project& project);

// The file name for a project title: at most 60 of its characters made a file
// name by core::FileNames::fromText, then "_chapters.txt".
QString chaptersFileName(const QString& title);
// Where chapter text files go: the user's export folder (the data folder's
// "exports" until one is chosen), so a video's chapters land beside its clips.
QString exportFolder();
// Validates, then writes the description text as UTF-8 into `folder` (created
// with its parents) under chaptersFileName(title), replacing an earlier file.
// Returns the path. Throws ChaptersError (invalid, fileFailed); never writes
// outside the folder or through a link.
QString writeTextFile(const std::vector<Chapter>& chapters, std::optional<double> videoDuration,
                      const QString& title, const QString& folder);

// The stored form: compact JSON with "chapters", "sourceFingerprint" and
// "generatedAt" (seconds since 2001-01-01 UTC). Throws ChaptersError
// (encodingFailed) for a time that JSON cannot hold.
QString encodeCached(const CachedChapters& cached);
// Nothing when the text is absent or not a complete cache document.
std::optional<CachedChapters> decodeCached(const std::optional<QString>& json);

// The stored cache when it belongs to the video the project reads now: it
// decodes, has the project's fingerprint, and the video was not written over
// since its analysis. Nothing otherwise.
std::optional<CachedChapters> cachedForTheVideo(const core::Project& project);
// The cached list when it is current: cachedForTheVideo, and it passes the rules.
std::optional<std::vector<Chapter>> currentCachedChapters(const core::Project& project);

// Stores the chapters (in the order given) with the project's fingerprint and
// returns the project with its new chaptersJSON and updatedAt. Throws
// ChaptersError when the store is not open, the write fails or the list
// cannot be encoded; the stored cache is then left as it was.
core::Project saveCached(const std::vector<Chapter>& chapters, const core::Project& project,
                         core::DatabaseService& database = core::DatabaseService::shared());

}  // namespace ChapterExportService

using Chapter = ChapterExportService::Chapter;
using ChapterSource = ChapterExportService::Chapter::Source;

}  // namespace vantorel::chapters
