#pragma once

#include "core/transcript_segment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::captions {

// One timed piece of on-screen caption text with the timings of its words, on
// the timeline of the list it belongs to (as a rule the clip's output timeline).
struct CaptionLine {
    QUuid id;
    QString text;
    double startTime = 0.0;
    double endTime = 0.0;
    std::vector<core::WordTiming> wordTimings;
    // For a line shown as two stacked rows: how many words form the top row.
    std::optional<qint64> firstLineWordCount;

    // A new line with a fresh id.
    static CaptionLine make(const QString& text, double startTime, double endTime,
                            std::vector<core::WordTiming> words = {},
                            std::optional<qint64> firstLineWordCount = std::nullopt);

    // Keys "id", "text", "startTime", "endTime", "wordTimings" (required) and
    // "firstLineWordCount" (written only when set). fromJson throws
    // core::json::DecodeError on a missing or mistyped required key.
    QJsonObject toJson() const;
    static CaptionLine fromJson(const QJsonObject& object);

    bool operator==(const CaptionLine& other) const;
    bool operator!=(const CaptionLine& other) const { return !(*this == other); }
};

using CaptionLines = std::vector<CaptionLine>;

QJsonArray encodeCaptionLines(const CaptionLines& lines);
// Throws core::json::DecodeError when one line does not decode.
CaptionLines decodeCaptionLines(const QJsonArray& array);

size_t qHash(const CaptionLine& line, size_t seed = 0);

}  // namespace vantorel::captions
