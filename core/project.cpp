/*
 * Turns a project record into JSON and back, compares and hashes it, and chooses the file to play.
 * The column name table, the Column enum, toJson, fromJson, operator== and qHash each list the
 * same 24 fields by hand, so a new field has to be added to all of them. The JSON pair must agree
 * key by key, since a key written under one name and read under another would be lost or refused.
 * Nothing here is kept between calls except the column list, which is built once.
 */
#include "core/project.h"

#include "core/clock_text.h"
#include "core/record_coding.h"

#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace vantorel::core {

namespace {

// The order must match the Column enum, because rawValue uses the enum's integer as the index:
// Column::duration is 4 and picks the fifth entry, "duration". A name inserted in the middle here
// but at the end of the enum would shift the names of the columns after it.
const char* const kColumnNames[] = {
    "id",
    "title",
    "sourceVideoURL",
    "sourceVideoBookmarkData",
    "duration",
    "createdAt",
    "updatedAt",
    "thumbnailPath",
    "transcriptPath",
    "analysisDurationSeconds",
    "removeFillerWords",
    "editingMediaURL",
    "editingMediaStatus",
    "editingMediaType",
    "editingMediaError",
    "editingMediaCreatedAt",
    "editingMediaSourceFingerprint",
    "cfrMasterURL",
    "cfrMasterStatus",
    "cfrMasterFrameRate",
    "cfrMasterSourceFingerprint",
    "topicSummaryJSON",
    "chaptersJSON",
    "cfrMasterMadeBy",
};
// Guards the count only. Two swapped names still compile, so the order has to be kept by hand.
static_assert(std::size(kColumnNames) == 24);

}  // namespace

const std::vector<Project::Column>& Project::allColumns() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first initialisation safe when several threads call at once.
    static const std::vector<Column> all = coding::columnsInOrder<Column>(kColumnNames);
    return all;
}

QString rawValue(Project::Column column) {
    // The index is not checked, so `column` must be one of the declared cases.
    return QString::fromLatin1(kColumnNames[static_cast<int>(column)]);
}

template <>
std::optional<Project::Column> fromRawValue<Project::Column>(const QString& text) {
    return coding::columnNamed<Project::Column>(kColumnNames, text);
}

Project Project::create(const QString& title, const QString& sourcePath, double duration,
                        std::optional<QByteArray> bookmark) {
    Project p;
    p.id = QUuid::createUuid();
    p.title = title;
    p.sourceVideoURL = sourcePath;
    p.sourceVideoBookmarkData = std::move(bookmark);
    p.duration = duration;
    // The clock is read once for each date, so updatedAt may be slightly later than createdAt.
    // Don't test the two for equality to recognise an untouched project.
    p.createdAt = QDateTime::currentDateTimeUtc();
    p.updatedAt = QDateTime::currentDateTimeUtc();
    return p;
}

// Plain fields go in through insert, optional ones through the put helpers, which leave absent
// values out. The order of the calls doesn't matter, as QJsonObject sorts its keys. The duration
// must be finite: Qt writes NaN or infinity to JSON text as null, which fromJson refuses for a
// required key.
QJsonObject Project::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("sourceVideoURL"), sourceVideoURL);
    coding::putBytes(o, QStringLiteral("sourceVideoBookmarkData"), sourceVideoBookmarkData);
    o.insert(QStringLiteral("duration"), duration);
    o.insert(QStringLiteral("createdAt"), coding::dateText(createdAt));
    o.insert(QStringLiteral("updatedAt"), coding::dateText(updatedAt));
    json::put(o, QStringLiteral("thumbnailPath"), thumbnailPath);
    json::put(o, QStringLiteral("transcriptPath"), transcriptPath);
    json::put(o, QStringLiteral("analysisDurationSeconds"), analysisDurationSeconds);
    o.insert(QStringLiteral("removeFillerWords"), removeFillerWords);
    json::put(o, QStringLiteral("editingMediaURL"), editingMediaURL);
    o.insert(QStringLiteral("editingMediaStatus"), editingMediaStatus);
    json::put(o, QStringLiteral("editingMediaType"), editingMediaType);
    json::put(o, QStringLiteral("editingMediaError"), editingMediaError);
    coding::putDate(o, QStringLiteral("editingMediaCreatedAt"), editingMediaCreatedAt);
    json::put(o, QStringLiteral("editingMediaSourceFingerprint"), editingMediaSourceFingerprint);
    json::put(o, QStringLiteral("cfrMasterURL"), cfrMasterURL);
    o.insert(QStringLiteral("cfrMasterStatus"), cfrMasterStatus);
    json::put(o, QStringLiteral("cfrMasterFrameRate"), cfrMasterFrameRate);
    json::put(o, QStringLiteral("cfrMasterSourceFingerprint"), cfrMasterSourceFingerprint);
    json::put(o, QStringLiteral("topicSummaryJSON"), topicSummaryJSON);
    json::put(o, QStringLiteral("chaptersJSON"), chaptersJSON);
    json::put(o, QStringLiteral("cfrMasterMadeBy"), cfrMasterMadeBy);
    return o;
}

// Fills a local project, so when a require call throws, the caller gets no half-read record. Keys
// not named here are ignored.
Project Project::fromJson(const QJsonObject& o) {
    Project p;
    p.id = coding::requireUuid(o, QStringLiteral("id"));
    p.title = json::requireString(o, QStringLiteral("title"));
    p.sourceVideoURL = json::requireString(o, QStringLiteral("sourceVideoURL"));
    p.sourceVideoBookmarkData = coding::optionalBytes(o, QStringLiteral("sourceVideoBookmarkData"));
    p.duration = json::requireNumber(o, QStringLiteral("duration"));
    p.createdAt = coding::requireDate(o, QStringLiteral("createdAt"));
    p.updatedAt = coding::requireDate(o, QStringLiteral("updatedAt"));
    p.thumbnailPath = json::optionalString(o, QStringLiteral("thumbnailPath"));
    p.transcriptPath = json::optionalString(o, QStringLiteral("transcriptPath"));
    p.analysisDurationSeconds = json::optionalNumber(o, QStringLiteral("analysisDurationSeconds"));
    p.removeFillerWords = json::requireBool(o, QStringLiteral("removeFillerWords"));
    p.editingMediaURL = json::optionalString(o, QStringLiteral("editingMediaURL"));
    // The struct's default "none" does not stand in for a missing key. The text itself is taken as
    // it comes, without a check against the known states; the same holds for cfrMasterStatus.
    p.editingMediaStatus = json::requireString(o, QStringLiteral("editingMediaStatus"));
    p.editingMediaType = json::optionalString(o, QStringLiteral("editingMediaType"));
    p.editingMediaError = json::optionalString(o, QStringLiteral("editingMediaError"));
    p.editingMediaCreatedAt = coding::optionalDate(o, QStringLiteral("editingMediaCreatedAt"));
    p.editingMediaSourceFingerprint =
        json::optionalString(o, QStringLiteral("editingMediaSourceFingerprint"));
    p.cfrMasterURL = json::optionalString(o, QStringLiteral("cfrMasterURL"));
    p.cfrMasterStatus = json::requireString(o, QStringLiteral("cfrMasterStatus"));
    p.cfrMasterFrameRate = json::optionalNumber(o, QStringLiteral("cfrMasterFrameRate"));
    p.cfrMasterSourceFingerprint =
        json::optionalString(o, QStringLiteral("cfrMasterSourceFingerprint"));
    p.topicSummaryJSON = json::optionalString(o, QStringLiteral("topicSummaryJSON"));
    p.chaptersJSON = json::optionalString(o, QStringLiteral("chaptersJSON"));
    p.cfrMasterMadeBy = json::optionalString(o, QStringLiteral("cfrMasterMadeBy"));
    return p;
}

// The tests run in this order so that the path is dereferenced only when present and the disk is
// asked last. The disk is asked anew on each call, so the answer can change: with status "ready"
// and the master deleted in the meantime, the source path is returned. A master whose status is
// "failed" is passed over even if its file exists. The source path is returned without checking
// that its file exists.
QString Project::playbackSourcePath() const {
    if (cfrMasterStatus == QLatin1String("ready") && cfrMasterURL &&
        QFileInfo::exists(*cfrMasterURL)) {
        return *cfrMasterURL;
    }
    return sourceVideoURL;
}

QUrl Project::playbackSourceURL() const {
    // fromLocalFile treats the text as a path, so a '#' or '%' in a file name stays part of the
    // name instead of being parsed as URL syntax.
    return QUrl::fromLocalFile(playbackSourcePath());
}

bool Project::operator==(const Project& o) const {
    // Doubles are compared exactly, so a project whose duration is NaN does not even equal itself.
    // An absent optional differs from one holding an empty string.
    return id == o.id && title == o.title && sourceVideoURL == o.sourceVideoURL &&
           sourceVideoBookmarkData == o.sourceVideoBookmarkData && duration == o.duration &&
           createdAt == o.createdAt && updatedAt == o.updatedAt &&
           thumbnailPath == o.thumbnailPath && transcriptPath == o.transcriptPath &&
           analysisDurationSeconds == o.analysisDurationSeconds &&
           removeFillerWords == o.removeFillerWords && editingMediaURL == o.editingMediaURL &&
           editingMediaStatus == o.editingMediaStatus && editingMediaType == o.editingMediaType &&
           editingMediaError == o.editingMediaError &&
           editingMediaCreatedAt == o.editingMediaCreatedAt &&
           editingMediaSourceFingerprint == o.editingMediaSourceFingerprint &&
           cfrMasterURL == o.cfrMasterURL && cfrMasterStatus == o.cfrMasterStatus &&
           cfrMasterFrameRate == o.cfrMasterFrameRate &&
           cfrMasterSourceFingerprint == o.cfrMasterSourceFingerprint &&
           topicSummaryJSON == o.topicSummaryJSON && chaptersJSON == o.chaptersJSON &&
           cfrMasterMadeBy == o.cfrMasterMadeBy;
}

// Covers the same fields as operator==. Equal projects must hash equally, so a field that
// operator== ignores must not be added here, or lookups in a QHash or QSet could miss equal
// entries.
size_t qHash(const Project& p, size_t seed) {
    // The leading :: is needed because the qHash of this namespace hides Qt's global overloads
    // from plain lookup, and the integer arguments further down bring no namespace of their own to
    // search.
    size_t h = coding::combine(seed, ::qHash(p.id));
    h = coding::combine(h, ::qHash(p.title));
    h = coding::combine(h, ::qHash(p.sourceVideoURL));
    h = coding::hashOptional(p.sourceVideoBookmarkData, h);
    h = coding::hashDouble(p.duration, h);
    // Dates compare equal when they name the same instant, even in different time zones, so the
    // instant is hashed and not the zone.
    h = coding::combine(h, ::qHash(p.createdAt.toMSecsSinceEpoch()));
    h = coding::combine(h, ::qHash(p.updatedAt.toMSecsSinceEpoch()));
    h = coding::hashOptional(p.thumbnailPath, h);
    h = coding::hashOptional(p.transcriptPath, h);
    h = coding::hashOptional(p.analysisDurationSeconds, h);
    h = coding::combine(h, p.removeFillerWords ? 1 : 0);
    h = coding::hashOptional(p.editingMediaURL, h);
    h = coding::combine(h, ::qHash(p.editingMediaStatus));
    h = coding::hashOptional(p.editingMediaType, h);
    h = coding::hashOptional(p.editingMediaError, h);
    h = coding::hashOptional(p.editingMediaCreatedAt, h);
    h = coding::hashOptional(p.editingMediaSourceFingerprint, h);
    h = coding::hashOptional(p.cfrMasterURL, h);
    h = coding::combine(h, ::qHash(p.cfrMasterStatus));
    h = coding::hashOptional(p.cfrMasterFrameRate, h);
    h = coding::hashOptional(p.cfrMasterSourceFingerprint, h);
    h = coding::hashOptional(p.topicSummaryJSON, h);
    h = coding::hashOptional(p.chaptersJSON, h);
    return coding::hashOptional(p.cfrMasterMadeBy, h);
}

QString formatMinutesSeconds(double seconds) {
    return clockText(seconds, ClockForm::minutes, ClockRounding::nearest);
}

void sortProjectsByUpdatedAt(std::vector<Project>& projects) {
    // The comparison must stay a strict >, since >= would break the ordering std::stable_sort
    // requires. With A and C updated at 10:00 and B at 12:00, the list A, B, C becomes B, A, C.
    std::stable_sort(projects.begin(), projects.end(),
                     [](const Project& a, const Project& b) { return a.updatedAt > b.updatedAt; });
}

}  // namespace vantorel::core
