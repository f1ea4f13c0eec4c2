/*
 * Converts a cut plan to JSON and back, and sums the time it keeps. Writer and reader spell the
 * same keys separately, so a renamed key has to change in both. Of the two readers, fromJson
 * throws on a malformed segment entry, while fromJSON wraps it for optional text and answers
 * nullopt when the text is absent, does not parse or fails to decode.
 */
#include "core/filler_cut_plan.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace vantorel::core {

QJsonObject FillerCutPlan::toJson() const {
    QJsonArray segments;
    for (const auto& s : keepSegments) {
        QJsonObject item;
        item.insert(QStringLiteral("start"), s.start);
        item.insert(QStringLiteral("end"), s.end);
        segments.append(item);
    }
    QJsonObject o;
    o.insert(QStringLiteral("keepSegments"), segments);
    o.insert(QStringLiteral("removedCount"), removedCount);
    o.insert(QStringLiteral("usesEditorLexicon"), usesEditorLexicon);
    return o;
}

QString FillerCutPlan::toJsonText() const {
    return json::toText(toJson());
}

FillerCutPlan FillerCutPlan::fromJson(const QJsonObject& o) {
    FillerCutPlan plan;
    for (const auto& v : json::requireArray(o, QStringLiteral("keepSegments"))) {
        // One element that is not an object rejects the whole plan, so no segment is silently
        // lost.
        if (!v.isObject()) throw json::DecodeError(QStringLiteral("keepSegments"));
        const auto item = v.toObject();
        plan.keepSegments.push_back({json::requireNumber(item, QStringLiteral("start")),
                                     json::requireNumber(item, QStringLiteral("end"))});
    }
    plan.removedCount = json::requireInt64(o, QStringLiteral("removedCount"));
    plan.usesEditorLexicon = json::requireBool(o, QStringLiteral("usesEditorLexicon"));
    return plan;
}

std::optional<FillerCutPlan> FillerCutPlan::fromJSON(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const auto object = json::parseObject(text->toUtf8());
    if (!object) return std::nullopt;
    // Only DecodeError becomes nullopt; another exception still reaches the caller.
    try {
        return fromJson(*object);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

double FillerCutPlan::keptDuration(const std::vector<TimeRange>& keepSegments) {
    double total = 0.0;
    // A segment that ends before it starts counts as zero: {0, 5} and {9, 7} give 5, not 3.
    for (const auto& s : keepSegments) total += std::max(s.end - s.start, 0.0);
    return total;
}

}  // namespace vantorel::core
