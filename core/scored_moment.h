#pragma once

#include "core/clip_rationale.h"
#include "core/scored_time_range.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vantorel::core {

// A stretch of the source video found to be one coherent activity.
struct ActivitySegment {
    double startTime = 0.0;
    double endTime = 0.0;
    std::optional<QString> activityLabel;
    double classificationConfidence = 0.0;
    double coherenceScore = 0.0;
    double transformationScore = 0.0;
    double motionScore = 0.0;
    qint64 internalShotCount = 0;
    double keyframeTime = 0.0;
    std::optional<QByteArray> featurePrintData;
};

struct MontagePoolEntry;

// An activity segment after scoring.
struct ScoredMoment {
    ActivitySegment segment;
    double viralityScore = 0.0;  // 0…1
    ClipRationale rationale;

    MontagePoolEntry toPoolEntry() const;
    ScoredTimeRange toScoredTimeRange() const;
};

// Compact stored form of one scored moment (an element of a moment pool).
struct MontagePoolEntry {
    double startTime = 0.0;
    double endTime = 0.0;
    double viralityScore = 0.0;
    std::optional<QString> activityLabel;
    double motionScore = 0.0;
    std::optional<double> transformationScore;
    std::optional<double> coherenceScore;
    std::optional<double> audioTextureScore;
    std::optional<ClipRationale::ContentType> contentType;

    QJsonObject toJson() const;
    // Strict decoding; throws json::DecodeError.
    static MontagePoolEntry fromJson(const QJsonObject& object);

    ScoredMoment toScoredMoment() const;
};

// A whole pool as a JSON array; one bad entry makes the array unreadable
// (throws json::DecodeError).
QJsonArray encodePoolEntries(const std::vector<MontagePoolEntry>& entries);
std::vector<MontagePoolEntry> decodePoolEntries(const QJsonArray& array);

}  // namespace vantorel::core
