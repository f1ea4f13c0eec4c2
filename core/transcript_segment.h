#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// One recognised word (or word piece) with its time span in seconds.
struct WordTiming {
    QUuid id;
    QString word;
    double start = 0.0;
    double end = 0.0;
    bool isWordStart = true;
    std::optional<qint64> speakerID;

    // A new entry with a fresh id.
    static WordTiming make(const QString& word, double start, double end, bool isWordStart = true,
                           std::optional<qint64> speakerID = std::nullopt);

    // JSON keys "id", "word", "start", "end", "isWordStart", "speakerID".
    // "isWordStart" missing or null reads as true; "speakerID" is written only
    // when set. Throws json::DecodeError on a missing or mistyped required key.
    QJsonObject toJson() const;
    static WordTiming fromJson(const QJsonObject& object);

    bool operator==(const WordTiming& other) const;
    bool operator!=(const WordTiming& other) const { return !(*this == other); }
};

// One stretch of recognised speech with its words in time order.
struct TranscriptSegment {
    QUuid id;
    double startTime = 0.0;
    double endTime = 0.0;
    QString text;
    float confidence = 0.0F;
    std::vector<WordTiming> wordTimings;

    // A new segment with a fresh id.
    static TranscriptSegment make(double startTime, double endTime, const QString& text,
                                  float confidence = 1.0F, std::vector<WordTiming> words = {});

    // Every key ("id", "startTime", "endTime", "text", "confidence",
    // "wordTimings") is written always and required on reading.
    QJsonObject toJson() const;
    static TranscriptSegment fromJson(const QJsonObject& object);

    bool operator==(const TranscriptSegment& other) const;
    bool operator!=(const TranscriptSegment& other) const { return !(*this == other); }
};

using TranscriptSegments = std::vector<TranscriptSegment>;

// A list of segments as a JSON array; decoding fails whole when one segment
// does not decode (throws json::DecodeError).
QJsonArray encodeSegments(const TranscriptSegments& segments);
TranscriptSegments decodeSegments(const QJsonArray& array);

size_t qHash(const WordTiming& word, size_t seed = 0);
size_t qHash(const TranscriptSegment& segment, size_t seed = 0);

}  // namespace vantorel::core
