#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vantorel::core {

// A clip's filler-word and pause cut plan, stored as JSON text in
// Clip::fillerCutJSON. The captions area builds the planner on top of it.
struct FillerCutPlan {
    struct TimeRange {
        double start = 0.0;
        double end = 0.0;
        bool operator==(const TimeRange&) const = default;
    };

    std::vector<TimeRange> keepSegments;  // the stretches that stay, in playing order
    qint64 removedCount = 0;
    bool usesEditorLexicon = false;

    // Keys "keepSegments", "removedCount", "usesEditorLexicon", all required.
    QJsonObject toJson() const;
    QString toJsonText() const;
    static FillerCutPlan fromJson(const QJsonObject& object);  // throws json::DecodeError
    // Any failure gives nothing.
    static std::optional<FillerCutPlan> fromJSON(const std::optional<QString>& text);

    // Sum of max(end − start, 0) over the segments; 0 for none.
    static double keptDuration(const std::vector<TimeRange>& keepSegments);

    bool operator==(const FillerCutPlan&) const = default;
};

}  // namespace vantorel::core
