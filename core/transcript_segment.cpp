/*
 * Builds, compares, hashes and stores timed words and the transcript segments that hold them. The
 * make functions give each new value a fresh id, while decoding keeps the stored one, so a saved
 * value can compare equal to its source and two values made from the same arguments do not.
 * Encoding goes from the list through segments to words, and decoding follows the same path back.
 * An entry that is not an object stops decoding with an exception, so no partial list is returned.
 */
#include "core/transcript_segment.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace vantorel::core {

WordTiming WordTiming::make(const QString& word, double start, double end, bool isWordStart,
                            std::optional<qint64> speakerID) {
    return WordTiming{QUuid::createUuid(), word, start, end, isWordStart, speakerID};
}

// These keys are the stored format. fromJson looks up the same names, so changing one here alone
// makes saved records unreadable.
QJsonObject WordTiming::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("word"), word);
    o.insert(QStringLiteral("start"), start);
    o.insert(QStringLiteral("end"), end);
    o.insert(QStringLiteral("isWordStart"), isWordStart);
    json::put(o, QStringLiteral("speakerID"), speakerID);
    return o;
}

WordTiming WordTiming::fromJson(const QJsonObject& o) {
    WordTiming w;
    w.id = coding::requireUuid(o, QStringLiteral("id"));
    w.word = json::requireString(o, QStringLiteral("word"));
    w.start = json::requireNumber(o, QStringLiteral("start"));
    w.end = json::requireNumber(o, QStringLiteral("end"));
    // Records without this key count as starting a word. This field and the speaker are the two
    // that may be absent; the other four are required.
    w.isWordStart = json::optionalBool(o, QStringLiteral("isWordStart")).value_or(true);
    w.speakerID = json::optionalInt64(o, QStringLiteral("speakerID"));
    return w;
}

// Compares times exactly, without tolerance, and includes the id. A word whose start or end is NaN
// is not even equal to itself.
bool WordTiming::operator==(const WordTiming& other) const {
    return id == other.id && word == other.word && start == other.start && end == other.end &&
           isWordStart == other.isWordStart && speakerID == other.speakerID;
}

// Stores the times as given, so their order is up to the caller. The braces fill the members by
// position and must follow their declared order.
TranscriptSegment TranscriptSegment::make(double startTime, double endTime, const QString& text,
                                          float confidence, std::vector<WordTiming> words) {
    return TranscriptSegment{QUuid::createUuid(), startTime,       endTime, text,
                             confidence,          std::move(words)};
}

QJsonObject TranscriptSegment::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("startTime"), startTime);
    o.insert(QStringLiteral("endTime"), endTime);
    o.insert(QStringLiteral("text"), text);
    // JSON numbers are doubles. Widening a float loses nothing, so the cast back in fromJson
    // restores the same confidence and equality holds after a round trip.
    o.insert(QStringLiteral("confidence"), static_cast<double>(confidence));
    QJsonArray words;
    for (const auto& w : wordTimings) words.append(w.toJson());
    o.insert(QStringLiteral("wordTimings"), words);
    return o;
}

TranscriptSegment TranscriptSegment::fromJson(const QJsonObject& o) {
    TranscriptSegment s;
    s.id = coding::requireUuid(o, QStringLiteral("id"));
    s.startTime = json::requireNumber(o, QStringLiteral("startTime"));
    s.endTime = json::requireNumber(o, QStringLiteral("endTime"));
    s.text = json::requireString(o, QStringLiteral("text"));
    s.confidence = static_cast<float>(json::requireNumber(o, QStringLiteral("confidence")));
    const auto words = json::requireArray(o, QStringLiteral("wordTimings"));
    s.wordTimings.reserve(static_cast<size_t>(words.size()));
    for (const auto& w : words) {
        // One bad word rejects the whole segment; skipping it would leave timings that no longer
        // match the text.
        if (!w.isObject()) throw json::DecodeError(QStringLiteral("wordTimings"));
        s.wordTimings.push_back(WordTiming::fromJson(w.toObject()));
    }
    return s;
}

bool TranscriptSegment::operator==(const TranscriptSegment& other) const {
    return id == other.id && startTime == other.startTime && endTime == other.endTime &&
           text == other.text && confidence == other.confidence && wordTimings == other.wordTimings;
}

QJsonArray encodeSegments(const TranscriptSegments& segments) {
    QJsonArray array;
    for (const auto& s : segments) array.append(s.toJson());
    return array;
}

// Keeps the order of the array. An empty array gives an empty list.
TranscriptSegments decodeSegments(const QJsonArray& array) {
    TranscriptSegments out;
    out.reserve(static_cast<size_t>(array.size()));
    for (const auto& v : array) {
        if (!v.isObject()) throw json::DecodeError(QStringLiteral("segment"));
        out.push_back(TranscriptSegment::fromJson(v.toObject()));
    }
    return out;
}

// Uses the same fields as operator==, so that equal words hash equally; a field added to one must
// be considered in the other. The `::` selects Qt's overloads, because a plain qHash in this
// namespace finds the two defined here first.
size_t qHash(const WordTiming& w, size_t seed) {
    size_t h = coding::combine(seed, ::qHash(w.id));
    h = coding::combine(h, ::qHash(w.word));
    h = coding::hashDouble(w.start, h);
    h = coding::hashDouble(w.end, h);
    h = coding::combine(h, w.isWordStart ? 1 : 0);
    // Mixes in whether a speaker exists before the speaker's number, so that no speaker and
    // speaker 0 feed different input to the hash.
    h = coding::combine(h, w.speakerID ? 1 : 0);
    if (w.speakerID) h = coding::combine(h, ::qHash(*w.speakerID));
    return h;
}

size_t qHash(const TranscriptSegment& s, size_t seed) {
    size_t h = coding::combine(seed, ::qHash(s.id));
    h = coding::hashDouble(s.startTime, h);
    h = coding::hashDouble(s.endTime, h);
    h = coding::combine(h, ::qHash(s.text));
    h = coding::hashDouble(static_cast<double>(s.confidence), h);
    h = coding::combine(h, s.wordTimings.size());
    // Each word takes the hash so far as its seed, so the words are chained in list order, the
    // order in which operator== compares them.
    for (const auto& w : s.wordTimings) h = qHash(w, h);
    return h;
}

}  // namespace vantorel::core
