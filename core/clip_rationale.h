#pragma once

#include "core/raw_value.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// Why a clip or a scored moment was chosen. Travels as JSON text in
// Clip::rationaleJSON and ClipResult::rationaleJSON.
struct ClipRationale {
    struct Signal {
        QString name;
        double score = 0.0;
        QString description;
        QString emoji;
        double weight = 0.0;
        bool operator==(const Signal& other) const;
        bool operator!=(const Signal& other) const { return !(*this == other); }
    };

    struct LLMEmoji {
        QString emoji;
        QString phrase;
        bool operator==(const LLMEmoji& other) const = default;
    };

    enum class ContentType { speech, asmr, action, tutorial, faceless, music, mixed };

    // JSON key "signals" (the name itself is a Qt keyword macro in C++).
    std::vector<Signal> signalList;
    std::optional<QString> activityLabel;
    std::optional<double> promptMatchScore;
    std::optional<QString> promptMatchReason;
    std::optional<double> transformationScore;
    std::optional<double> audioTextureScore;
    std::optional<double> motionScore;
    std::optional<double> completenessScore;
    ContentType contentType = ContentType::speech;
    std::optional<qint64> internalShotCount;
    std::optional<std::vector<LLMEmoji>> llmEmojis;

    // "signals" and "contentType" always; optionals only when present.
    QJsonObject toJson() const;
    QString toJsonText() const;
    // Strict decoding; throws json::DecodeError.
    static ClipRationale fromJson(const QJsonObject& object);
    // Never fails: absent text or any decoding failure gives nothing.
    static std::optional<ClipRationale> fromJSON(const std::optional<QString>& text);
    static std::optional<ClipRationale> fromJSONBytes(const QByteArray& bytes);

    // The first signal with the strictly highest score; nothing for no signals.
    std::optional<Signal> strongestSignal() const;
    // Activity label, strongest signal's description and prompt reason joined
    // by ". "; empty when there is none.
    QString highlightPhrases() const;

    // Builds the nine language-model signals, sorted by score × weight.
    // Arguments in order: thought completeness, profundity, quotability, hook
    // strength, emotional resonance, topic relevance, standalone clarity,
    // narrative arc, information density (each 0…1).
    static ClipRationale signalExplanation(double thoughtCompleteness, double profundity,
                                           double quotability, double hookStrength,
                                           double emotionalResonance, double topicRelevance,
                                           double standaloneClarity, double narrativeArc,
                                           double informationDensity,
                                           std::optional<std::vector<LLMEmoji>> llmEmojis = {});

    bool operator==(const ClipRationale& other) const;
    bool operator!=(const ClipRationale& other) const { return !(*this == other); }
};

QString rawValue(ClipRationale::ContentType value);
template <>
std::optional<ClipRationale::ContentType> fromRawValue<ClipRationale::ContentType>(
    const QString& text);
const std::vector<ClipRationale::ContentType>& allContentTypes();

size_t qHash(const ClipRationale& rationale, size_t seed = 0);
size_t qHash(ClipRationale::ContentType value, size_t seed = 0);

}  // namespace vantorel::core
