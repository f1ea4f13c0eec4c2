#pragma once

#include "core/raw_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// One imported source video and what the system keeps about it; one row of
// the table "project". Field names are the JSON keys and the column names.
struct Project {
    QUuid id;
    QString title;
    QString sourceVideoURL;  // a plain file-system path
    std::optional<QByteArray> sourceVideoBookmarkData;
    double duration = 0.0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> thumbnailPath;
    std::optional<QString> transcriptPath;
    std::optional<double> analysisDurationSeconds;
    bool removeFillerWords = false;
    std::optional<QString> editingMediaURL;
    QString editingMediaStatus = QStringLiteral("none");  // none, generating, ready, failed
    std::optional<QString> editingMediaType;
    std::optional<QString> editingMediaError;
    std::optional<QDateTime> editingMediaCreatedAt;
    std::optional<QString> editingMediaSourceFingerprint;
    std::optional<QString> cfrMasterURL;               // a plain file-system path
    QString cfrMasterStatus = QStringLiteral("none");  // none, ready, failed
    std::optional<double> cfrMasterFrameRate;
    std::optional<QString> cfrMasterSourceFingerprint;
    std::optional<QString> topicSummaryJSON;
    std::optional<QString> chaptersJSON;
    // How the ready master got its bytes: "encoding", "copying", "cloning" or
    // "linking" (the source file under a second name). Absent on a master made
    // before it was recorded.
    std::optional<QString> cfrMasterMadeBy;

    // The 24 column names in field order.
    enum class Column {
        id,
        title,
        sourceVideoURL,
        sourceVideoBookmarkData,
        duration,
        createdAt,
        updatedAt,
        thumbnailPath,
        transcriptPath,
        analysisDurationSeconds,
        removeFillerWords,
        editingMediaURL,
        editingMediaStatus,
        editingMediaType,
        editingMediaError,
        editingMediaCreatedAt,
        editingMediaSourceFingerprint,
        cfrMasterURL,
        cfrMasterStatus,
        cfrMasterFrameRate,
        cfrMasterSourceFingerprint,
        topicSummaryJSON,
        chaptersJSON,
        cfrMasterMadeBy,
    };
    static const std::vector<Column>& allColumns();
    static QString tableName() { return QStringLiteral("project"); }

    // A new project as the import screen makes it: fresh id, both dates now,
    // both media states "none".
    static Project create(const QString& title, const QString& sourcePath, double duration,
                          std::optional<QByteArray> bookmark = std::nullopt);

    // The 9 required keys always, the 15 optional keys only when present.
    QJsonObject toJson() const;
    // Throws json::DecodeError when a required key is missing, null or mistyped.
    static Project fromJson(const QJsonObject& object);

    // The ready constant-frame-rate master when its file exists, else the
    // source path. Never resolves the bookmark. Not checked against what the
    // project was analyzed from: code that reads the video gets its file
    // from core::ReadableVideo, and names it by core::shownVideoPath().
    QString playbackSourcePath() const;
    QUrl playbackSourceURL() const;

    bool operator==(const Project& other) const;
    bool operator!=(const Project& other) const { return !(*this == other); }
};

QString rawValue(Project::Column column);
template <>
std::optional<Project::Column> fromRawValue<Project::Column>(const QString& text);

size_t qHash(const Project& project, size_t seed = 0);

// "M:SS" with whole seconds rounded half away from zero; negative and
// non-finite inputs show 0:00.
QString formatMinutesSeconds(double seconds);

// Newest updatedAt first; stable for equal dates.
void sortProjectsByUpdatedAt(std::vector<Project>& projects);

}  // namespace vantorel::core
