#pragma once

#include "core/json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The structured answers asked of the language model. Each type has its JSON
// schema (sent as the guided-output format and shown in the prompt), a strict
// decoder from the model's answer (a missing or mistyped required key throws
// core::json::DecodeError), and an encoder (absent optionals left out). The
// snake_case keys double as JSON member names. Schemas and encodings keep the
// fields in declaration order: a schema-guided model writes its answer's
// properties in the schema's order, so the trigger and the reason come before
// the scores they explain.
namespace vantorel::language {

struct LLMEmojiOutput {
    QString emoji;
    QString phrase;
    static core::json::OrderedObject schema();
    static LLMEmojiOutput fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    bool operator==(const LLMEmojiOutput&) const = default;
};

struct ClipResultOutput {
    QString identified_trigger;
    QString reason;
    qint64 score = 0;
    qint64 thought_completeness = 0;
    qint64 profundity = 0;
    qint64 quotability = 0;
    qint64 hook_strength = 0;
    qint64 emotional_resonance = 0;
    qint64 topic_relevance = 0;
    qint64 standalone_clarity = 0;
    qint64 narrative_arc = 0;
    qint64 information_density = 0;
    QString hook_text;
    QString primary_title_archetype;
    QString primary_title;
    QString alternate_title_archetype;
    QString alternate_title;
    QString category;
    QStringList suggested_hashtags;
    std::optional<QList<LLMEmojiOutput>> llm_emojis;

    static QString schemaName() { return QStringLiteral("ClipResultOutput"); }
    static core::json::OrderedObject schema();
    static ClipResultOutput fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    bool operator==(const ClipResultOutput&) const = default;
};

struct TopicSummary {
    QString main_thesis;
    QStringList key_themes;
    QString target_audience;
    QString tone;

    static QString schemaName() { return QStringLiteral("TopicSummary"); }
    static core::json::OrderedObject schema();
    static TopicSummary fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    // Compact JSON as stored in Project.topicSummaryJSON.
    QString toJsonText() const;
    // The thesis block of the scoring prompts.
    QString promptBlock() const;
    bool operator==(const TopicSummary&) const = default;
};

// Absent text, malformed JSON or a missing member give nothing; never logs.
std::optional<TopicSummary> decodeTopicSummary(const std::optional<QString>& json);

struct TitleOptionsOutput {
    QString clip_angle;
    QString curiosity_title;
    QString benefit_title;
    QString howto_title;
    QString story_title;
    QString specificity_title;

    static QString schemaName() { return QStringLiteral("TitleOptionsOutput"); }
    static core::json::OrderedObject schema();
    static TitleOptionsOutput fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    bool operator==(const TitleOptionsOutput&) const = default;
};

struct MontageNarrativeBeatLLM {
    double start_seconds = 0.0;
    double end_seconds = 0.0;
    QString rationale;
    static core::json::OrderedObject schema();
    static MontageNarrativeBeatLLM fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    bool operator==(const MontageNarrativeBeatLLM&) const = default;
};

struct MontageNarrativeLLMOutput {
    QString status;
    std::optional<QString> insufficient_reason;
    double overall_confidence = 0.0;
    QList<MontageNarrativeBeatLLM> beats;
    static QString schemaName() { return QStringLiteral("MontageNarrativeLLMOutput"); }
    static core::json::OrderedObject schema();
    static MontageNarrativeLLMOutput fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    // "insufficient" after trimming and lower-casing.
    bool isInsufficient() const;
    bool operator==(const MontageNarrativeLLMOutput&) const = default;
};

struct MontageNarrativeChunkLLMOutput {
    QString status;
    std::optional<QString> insufficient_reason;
    QList<MontageNarrativeBeatLLM> candidate_beats;
    static QString schemaName() { return QStringLiteral("MontageNarrativeChunkLLMOutput"); }
    static core::json::OrderedObject schema();
    static MontageNarrativeChunkLLMOutput fromGenerated(const QJsonObject& o);
    core::json::OrderedObject toGenerated() const;
    bool isInsufficient() const;
    bool operator==(const MontageNarrativeChunkLLMOutput&) const = default;
};

}  // namespace vantorel::language
