/*
 * Defines the record of one clip event and the functions that turn its event type into text and
 * back.
 */
#pragma once

#include "core/raw_value.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::core {

// One logged event about one clip; one row of the table "clipFeedback".
struct ClipFeedback {
    enum class EventType {
        viewed,
        kept,
        exported,
        deleted,
        favorited,
        unfavorited,
        performanceEntered
    };

    QUuid id;
    QUuid clipId;
    QUuid projectId;
    EventType eventType = EventType::viewed;
    QDateTime timestamp;
    // The figures are optional so that an unset one can be told from a real zero; makeEvent leaves
    // them unset.
    std::optional<qint64> viewCount;
    std::optional<qint64> likeCount;
    std::optional<qint64> shareCount;
    std::optional<qint64> commentCount;
    std::optional<double> retentionRate;
    // Copied from the clip when the event is made, so a later rescoring of the clip does not alter
    // it.
    qint64 scoreAtEvent = 0;
    std::optional<QString> contentType;  // raw value of ClipRationale::ContentType

    static QString tableName() { return QStringLiteral("clipFeedback"); }
    // Compares the id too, so two otherwise equal events made by makeEvent differ.
    bool operator==(const ClipFeedback&) const = default;
};

QString rawValue(ClipFeedback::EventType value);
template <>
std::optional<ClipFeedback::EventType> fromRawValue<ClipFeedback::EventType>(const QString& text);
const std::vector<ClipFeedback::EventType>& allClipFeedbackEventTypes();

}  // namespace vantorel::core
