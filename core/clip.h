#pragma once

#include "core/clip_rationale.h"
#include "core/raw_value.h"
#include "core/scoring_types.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// One short clip cut from a project's source video; one row of the table
// "clip". Field names are the JSON keys and the column names.
struct Clip {
    QUuid id;
    QUuid projectId;
    QString title;
    qint64 viralityScore = 0;  // 0…100
    ClipCategory category = ClipCategory::insight;
    QString hookText;
    QString aiReason;
    double startTime = 0.0;  // seconds on the source timeline
    double endTime = 0.0;
    std::optional<QString> cropRectJSON;      // ClipReframeData
    std::optional<QString> captionStyleJSON;  // captions::CaptionStyle
    std::optional<QString> borderStyleJSON;   // captions::ClipBorderStyle
    bool isFavorite = false;
    bool isExported = false;
    bool isCustom = false;
    QDateTime createdAt;
    std::optional<QString> suggestedHashtags;  // JSON array of strings
    std::optional<QString> fillerCutJSON;      // FillerCutPlan
    std::optional<QString> rationaleJSON;      // ClipRationale
    std::optional<QString> colorAdjustmentsJSON;
    std::optional<QString> audioAdjustmentsJSON;
    std::optional<QString> voiceOverPath;
    bool isMontage = false;
    std::optional<QString> renderedFileURL;  // montage clips: path of the rendered MP4
    std::optional<double> salientX;
    std::optional<double> salientY;
    // The hook card the clip is edited to open with: {"enabled", "duration"}.
    std::optional<QString> hookCardJSON;

    // The 27 column names in field order.
    enum class Column {
        id,
        projectId,
        title,
        viralityScore,
        category,
        hookText,
        aiReason,
        startTime,
        endTime,
        cropRectJSON,
        captionStyleJSON,
        borderStyleJSON,
        isFavorite,
        isExported,
        isCustom,
        createdAt,
        suggestedHashtags,
        fillerCutJSON,
        rationaleJSON,
        colorAdjustmentsJSON,
        audioAdjustmentsJSON,
        voiceOverPath,
        isMontage,
        renderedFileURL,
        salientX,
        salientY,
        hookCardJSON,
    };
    static const std::vector<Column>& allColumns();
    static QString tableName() { return QStringLiteral("clip"); }

    // The 14 required keys always, the 13 optional keys only when present.
    QJsonObject toJson() const;
    // Throws json::DecodeError on a missing, null or mistyped required key or
    // an unknown category.
    static Clip fromJson(const QJsonObject& object);

    // Playing length after filler cuts, else max(endTime − startTime, 0.1).
    double effectiveDuration() const;
    // A plan decodes and keeps at least one segment.
    bool hasFillerCuts() const;
    // The rationale column decoded; nothing on any failure.
    std::optional<ClipRationale> decodedRationale() const;

    bool operator==(const Clip& other) const;
    bool operator!=(const Clip& other) const { return !(*this == other); }
};

QString rawValue(Clip::Column column);
template <>
std::optional<Clip::Column> fromRawValue<Clip::Column>(const QString& text);

size_t qHash(const Clip& clip, size_t seed = 0);

}  // namespace vantorel::core
