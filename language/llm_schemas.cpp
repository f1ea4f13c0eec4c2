#include "language/llm_schemas.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vantorel::language {
namespace json = core::json;

namespace {

using json::OrderedObject;
using json::OrderedValue;

OrderedObject prop(const char* type, const char* description = nullptr) {
    OrderedObject o{{"type", type}};
    if (description) o.insert("description", description);
    return o;
}

OrderedObject scoreProp(const char* description) {
    OrderedObject o = prop("integer", description);
    o.insert("minimum", 0);
    o.insert("maximum", 100);
    return o;
}

OrderedObject arrayOf(const OrderedObject& items, const char* description = nullptr,
                      int minItems = -1, int maxItems = -1) {
    OrderedObject o{{"type", "array"}};
    if (description) o.insert("description", description);
    o.insert("items", items);
    if (minItems >= 0) o.insert("minItems", minItems);
    if (maxItems >= 0) o.insert("maxItems", maxItems);
    return o;
}

// The properties in the order given, which is the order of the field tables.
OrderedObject objectSchema(const QList<QPair<QString, OrderedObject>>& properties,
                           const QStringList& required) {
    OrderedObject props;
    for (const auto& [key, value] : properties) props.insert(key, value);
    return {{"type", "object"},
            {"properties", props},
            {"required", QJsonArray::fromStringList(required)},
            {"additionalProperties", false}};
}

QList<MontageNarrativeBeatLLM> requireBeats(const QJsonObject& o, const QString& key) {
    QList<MontageNarrativeBeatLLM> out;
    for (const QJsonValue& v : json::requireArray(o, key)) {
        if (!v.isObject()) throw json::DecodeError(key);
        out << MontageNarrativeBeatLLM::fromGenerated(v.toObject());
    }
    return out;
}

std::vector<OrderedValue> beatsArray(const QList<MontageNarrativeBeatLLM>& beats) {
    std::vector<OrderedValue> a;
    for (const auto& b : beats) a.emplace_back(b.toGenerated());
    return a;
}

}  // namespace

// ---- LLMEmojiOutput
OrderedObject LLMEmojiOutput::schema() {
    return objectSchema({{"emoji", prop("string")}, {"phrase", prop("string")}},
                        {"emoji", "phrase"});
}
LLMEmojiOutput LLMEmojiOutput::fromGenerated(const QJsonObject& o) {
    return {json::requireString(o, "emoji"), json::requireString(o, "phrase")};
}
OrderedObject LLMEmojiOutput::toGenerated() const {
    return {{"emoji", emoji}, {"phrase", phrase}};
}

// ---- ClipResultOutput
OrderedObject ClipResultOutput::schema() {
    return objectSchema(
        {{"identified_trigger",
          prop("string",
               "Trigger present: curiosity gap, contrarian claim, transformation, "
               "loss/fear, social proof, or specificity")},
         {"reason", prop("string", "Why this clip scores well for short-form sharing")},
         {"score", scoreProp("Overall viral potential")},
         {"thought_completeness",
          scoreProp("Complete self-contained idea; penalize unfinished thoughts")},
         {"profundity", scoreProp("Non-obvious insight or memorable claim")},
         {"quotability", scoreProp("Shareable standalone spoken quote")},
         {"hook_strength", scoreProp("Opening sentence immediately grabs attention")},
         {"emotional_resonance",
          scoreProp("Surprise, humor, inspiration, controversy, or vulnerability")},
         {"topic_relevance", scoreProp("Addresses user focus; 0 if no focus was given")},
         {"standalone_clarity", scoreProp("Zero-context viewer fully understands this clip")},
         {"narrative_arc", scoreProp("Setup to tension to resolution narrative arc")},
         {"information_density", scoreProp("Teaches, reveals, or reframes something concrete")},
         {"hook_text", prop("string", "Opening line designed to stop the scroll")},
         {"primary_title_archetype",
          prop("string", "Primary title archetype name, e.g. Curiosity Gap")},
         {"primary_title",
          prop("string",
               "Primary title under 60 characters, Title Case, concrete detail from transcript")},
         {"alternate_title_archetype",
          prop("string", "Alternate archetype name, different from primary")},
         {"alternate_title", prop("string", "Alternate title under 60 characters, Title Case")},
         {"category",
          prop("string", "Clip category: insight, tutorial, story, emotion, or controversy")},
         {"suggested_hashtags",
          arrayOf(prop("string"), "Suggested hashtags without # prefix", 3, 6)},
         {"llm_emojis", arrayOf(LLMEmojiOutput::schema())}},
        {"identified_trigger", "reason", "score", "thought_completeness", "profundity",
         "quotability", "hook_strength", "emotional_resonance", "topic_relevance",
         "standalone_clarity", "narrative_arc", "information_density", "hook_text",
         "primary_title_archetype", "primary_title", "alternate_title_archetype", "alternate_title",
         "category", "suggested_hashtags"});
}

ClipResultOutput ClipResultOutput::fromGenerated(const QJsonObject& o) {
    ClipResultOutput r;
    r.identified_trigger = json::requireString(o, "identified_trigger");
    r.reason = json::requireString(o, "reason");
    r.score = json::requireInt64(o, "score");
    r.thought_completeness = json::requireInt64(o, "thought_completeness");
    r.profundity = json::requireInt64(o, "profundity");
    r.quotability = json::requireInt64(o, "quotability");
    r.hook_strength = json::requireInt64(o, "hook_strength");
    r.emotional_resonance = json::requireInt64(o, "emotional_resonance");
    r.topic_relevance = json::requireInt64(o, "topic_relevance");
    r.standalone_clarity = json::requireInt64(o, "standalone_clarity");
    r.narrative_arc = json::requireInt64(o, "narrative_arc");
    r.information_density = json::requireInt64(o, "information_density");
    r.hook_text = json::requireString(o, "hook_text");
    r.primary_title_archetype = json::requireString(o, "primary_title_archetype");
    r.primary_title = json::requireString(o, "primary_title");
    r.alternate_title_archetype = json::requireString(o, "alternate_title_archetype");
    r.alternate_title = json::requireString(o, "alternate_title");
    r.category = json::requireString(o, "category");
    r.suggested_hashtags = json::requireStringList(o, "suggested_hashtags");
    if (o.contains("llm_emojis") && !o.value("llm_emojis").isNull()) {
        QList<LLMEmojiOutput> emojis;
        for (const QJsonValue& v : json::requireArray(o, "llm_emojis")) {
            if (!v.isObject()) throw json::DecodeError("llm_emojis");
            emojis << LLMEmojiOutput::fromGenerated(v.toObject());
        }
        r.llm_emojis = emojis;
    }
    return r;
}

OrderedObject ClipResultOutput::toGenerated() const {
    OrderedObject o{{"identified_trigger", identified_trigger},
                    {"reason", reason},
                    {"score", score},
                    {"thought_completeness", thought_completeness},
                    {"profundity", profundity},
                    {"quotability", quotability},
                    {"hook_strength", hook_strength},
                    {"emotional_resonance", emotional_resonance},
                    {"topic_relevance", topic_relevance},
                    {"standalone_clarity", standalone_clarity},
                    {"narrative_arc", narrative_arc},
                    {"information_density", information_density},
                    {"hook_text", hook_text},
                    {"primary_title_archetype", primary_title_archetype},
                    {"primary_title", primary_title},
                    {"alternate_title_archetype", alternate_title_archetype},
                    {"alternate_title", alternate_title},
                    {"category", category},
                    {"suggested_hashtags", QJsonArray::fromStringList(suggested_hashtags)}};
    if (llm_emojis) {
        std::vector<OrderedValue> a;
        for (const auto& e : *llm_emojis) a.emplace_back(e.toGenerated());
        o.insert("llm_emojis", a);
    }
    return o;
}

// ---- TopicSummary
OrderedObject TopicSummary::schema() {
    return objectSchema(
        {{"main_thesis", prop("string", "One-sentence main thesis of the full video")},
         {"key_themes", arrayOf(prop("string"), "3 to 5 key themes from the video", 3, 5)},
         {"target_audience",
          prop("string", "Target audience if clearly inferable, otherwise empty")},
         {"tone", prop("string", "Overall tone if clearly inferable, otherwise empty")}},
        {"main_thesis", "key_themes", "target_audience", "tone"});
}

TopicSummary TopicSummary::fromGenerated(const QJsonObject& o) {
    return {json::requireString(o, "main_thesis"), json::requireStringList(o, "key_themes"),
            json::requireString(o, "target_audience"), json::requireString(o, "tone")};
}

OrderedObject TopicSummary::toGenerated() const {
    return {{"main_thesis", main_thesis},
            {"key_themes", QJsonArray::fromStringList(key_themes)},
            {"target_audience", target_audience},
            {"tone", tone}};
}

QString TopicSummary::toJsonText() const {
    return QString::fromUtf8(toGenerated().toJson());
}

QString TopicSummary::promptBlock() const {
    QStringList themes;
    for (const QString& t : key_themes)
        if (!t.trimmed().isEmpty()) themes << t.trimmed();
    const QString themesLine =
        themes.isEmpty() ? QString() : QStringLiteral("Key themes: ") + themes.join("; ") + ".";
    const QString audience = target_audience.trimmed();
    const QString audienceLine =
        audience.isEmpty() ? QString() : QStringLiteral("Audience: ") + audience + ".";
    const QString t = tone.trimmed();
    const QString toneLine = t.isEmpty() ? QString() : QStringLiteral("Tone: ") + t + ".";
    const QString block =
        QStringLiteral(
            "VIDEO THESIS (score topic_relevance against THIS, not isolated tangents):\n") +
        main_thesis.trimmed() + "\n" + themesLine + "\n" + audienceLine + "\n" + toneLine;
    return block.trimmed();
}

std::optional<TopicSummary> decodeTopicSummary(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const auto object = json::parseObject(text->toUtf8());
    if (!object) return std::nullopt;
    try {
        return TopicSummary::fromGenerated(*object);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// ---- TitleOptionsOutput
OrderedObject TitleOptionsOutput::schema() {
    const QStringList keys{"clip_angle",  "curiosity_title", "benefit_title",
                           "howto_title", "story_title",     "specificity_title"};
    QList<QPair<QString, OrderedObject>> props;
    for (const QString& k : keys) props.append({k, prop("string")});
    return objectSchema(props, keys);
}

TitleOptionsOutput TitleOptionsOutput::fromGenerated(const QJsonObject& o) {
    return {json::requireString(o, "clip_angle"),    json::requireString(o, "curiosity_title"),
            json::requireString(o, "benefit_title"), json::requireString(o, "howto_title"),
            json::requireString(o, "story_title"),   json::requireString(o, "specificity_title")};
}

OrderedObject TitleOptionsOutput::toGenerated() const {
    return {{"clip_angle", clip_angle},       {"curiosity_title", curiosity_title},
            {"benefit_title", benefit_title}, {"howto_title", howto_title},
            {"story_title", story_title},     {"specificity_title", specificity_title}};
}

// ---- Montage
OrderedObject MontageNarrativeBeatLLM::schema() {
    return objectSchema({{"start_seconds", prop("number")},
                         {"end_seconds", prop("number")},
                         {"rationale", prop("string")}},
                        {"start_seconds", "end_seconds", "rationale"});
}
MontageNarrativeBeatLLM MontageNarrativeBeatLLM::fromGenerated(const QJsonObject& o) {
    return {json::requireNumber(o, "start_seconds"), json::requireNumber(o, "end_seconds"),
            json::requireString(o, "rationale")};
}
OrderedObject MontageNarrativeBeatLLM::toGenerated() const {
    return {
        {"start_seconds", start_seconds}, {"end_seconds", end_seconds}, {"rationale", rationale}};
}

OrderedObject MontageNarrativeLLMOutput::schema() {
    return objectSchema({{"status", prop("string")},
                         {"insufficient_reason", prop("string")},
                         {"overall_confidence", prop("number")},
                         {"beats", arrayOf(MontageNarrativeBeatLLM::schema())}},
                        {"status", "overall_confidence", "beats"});
}
MontageNarrativeLLMOutput MontageNarrativeLLMOutput::fromGenerated(const QJsonObject& o) {
    return {json::requireString(o, "status"), json::optionalString(o, "insufficient_reason"),
            json::requireNumber(o, "overall_confidence"), requireBeats(o, "beats")};
}
OrderedObject MontageNarrativeLLMOutput::toGenerated() const {
    OrderedObject o{{"status", status}};
    if (insufficient_reason) o.insert("insufficient_reason", *insufficient_reason);
    o.insert("overall_confidence", overall_confidence);
    o.insert("beats", beatsArray(beats));
    return o;
}
bool MontageNarrativeLLMOutput::isInsufficient() const {
    return status.trimmed().toLower() == QLatin1String("insufficient");
}

OrderedObject MontageNarrativeChunkLLMOutput::schema() {
    return objectSchema({{"status", prop("string")},
                         {"insufficient_reason", prop("string")},
                         {"candidate_beats", arrayOf(MontageNarrativeBeatLLM::schema())}},
                        {"status", "candidate_beats"});
}
MontageNarrativeChunkLLMOutput MontageNarrativeChunkLLMOutput::fromGenerated(const QJsonObject& o) {
    return {json::requireString(o, "status"), json::optionalString(o, "insufficient_reason"),
            requireBeats(o, "candidate_beats")};
}
OrderedObject MontageNarrativeChunkLLMOutput::toGenerated() const {
    OrderedObject o{{"status", status}};
    if (insufficient_reason) o.insert("insufficient_reason", *insufficient_reason);
    o.insert("candidate_beats", beatsArray(candidate_beats));
    return o;
}
bool MontageNarrativeChunkLLMOutput::isInsufficient() const {
    return status.trimmed().toLower() == QLatin1String("insufficient");
}

}  // namespace vantorel::language
