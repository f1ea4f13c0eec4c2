#include "captions/caption_line.h"

#include "core/json.h"
#include "core/record_coding.h"

namespace vantorel::captions {

CaptionLine CaptionLine::make(const QString& text, double startTime, double endTime,
                              std::vector<core::WordTiming> words,
                              std::optional<qint64> firstLineWordCount) {
    CaptionLine line;
    line.id = QUuid::createUuid();
    line.text = text;
    line.startTime = startTime;
    line.endTime = endTime;
    line.wordTimings = std::move(words);
    line.firstLineWordCount = firstLineWordCount;
    return line;
}

QJsonObject CaptionLine::toJson() const {
    QJsonObject o;
    o["id"] = core::coding::uuidText(id);
    o["text"] = text;
    o["startTime"] = startTime;
    o["endTime"] = endTime;
    QJsonArray words;
    for (const auto& w : wordTimings) words.append(w.toJson());
    o["wordTimings"] = words;
    core::json::put(o, "firstLineWordCount", firstLineWordCount);
    return o;
}

CaptionLine CaptionLine::fromJson(const QJsonObject& o) {
    CaptionLine line;
    line.id = core::coding::requireUuid(o, "id");
    line.text = core::json::requireString(o, "text");
    line.startTime = core::json::requireNumber(o, "startTime");
    line.endTime = core::json::requireNumber(o, "endTime");
    for (const QJsonValue& v : core::json::requireArray(o, "wordTimings")) {
        if (!v.isObject()) throw core::json::DecodeError("wordTimings");
        line.wordTimings.push_back(core::WordTiming::fromJson(v.toObject()));
    }
    line.firstLineWordCount = core::json::optionalInt64(o, "firstLineWordCount");
    return line;
}

bool CaptionLine::operator==(const CaptionLine& other) const {
    return id == other.id && text == other.text && startTime == other.startTime &&
           endTime == other.endTime && wordTimings == other.wordTimings &&
           firstLineWordCount == other.firstLineWordCount;
}

QJsonArray encodeCaptionLines(const CaptionLines& lines) {
    QJsonArray array;
    for (const auto& line : lines) array.append(line.toJson());
    return array;
}

CaptionLines decodeCaptionLines(const QJsonArray& array) {
    CaptionLines lines;
    for (const QJsonValue& v : array) {
        if (!v.isObject()) throw core::json::DecodeError("captionLines");
        lines.push_back(CaptionLine::fromJson(v.toObject()));
    }
    return lines;
}

size_t qHash(const CaptionLine& line, size_t seed) {
    using core::coding::combine;
    size_t h = combine(seed, ::qHash(line.id));
    h = combine(h, ::qHash(line.text));
    h = core::coding::hashDouble(line.startTime, h);
    h = core::coding::hashDouble(line.endTime, h);
    for (const auto& w : line.wordTimings) h = combine(h, core::qHash(w));
    h = combine(h, line.firstLineWordCount ? ::qHash(*line.firstLineWordCount) + 1 : 0);
    return h;
}

}  // namespace vantorel::captions
