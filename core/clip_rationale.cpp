/*
 * Turns nine sub-scores into a worded, weighted list of signals, picks the leading signal back out
 * for display text, and carries the whole record to and from JSON. Scores pick up their name,
 * emoji, weight and wording from one static table and leave ordered by score times weight.
 * Decoding reports bad input by throwing, and the entry points that take text or bytes turn that
 * into an empty optional. Encoding, decoding, equality and hashing each list the fields by hand,
 * so a new field has to be added to all four.
 */
#include "core/clip_rationale.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vantorel::core {

namespace {

// score × weight, with NaN sorted last so the order stays well defined.
double productKey(const ClipRationale::Signal& s) {
    const double p = s.score * s.weight;
    // The sort needs a strict weak ordering, and a raw NaN would break it by comparing false
    // against every other key. Minus infinity gives it one fixed place at the end of the
    // descending order.
    return std::isnan(p) ? -std::numeric_limits<double>::infinity() : p;
}

using ContentType = ClipRationale::ContentType;

// These texts are what the JSON stores, so renaming one makes records written with the old text
// fail in fromJson. A new enumerator needs a row here, a larger table size and an entry in
// allContentTypes.
constexpr RawValueTable<ContentType, 7> kContentTypes{{
    {ContentType::speech, "speech"},
    {ContentType::asmr, "asmr"},
    {ContentType::action, "action"},
    {ContentType::tutorial, "tutorial"},
    {ContentType::faceless, "faceless"},
    {ContentType::music, "music"},
    {ContentType::mixed, "mixed"},
}};

// All five keys are written even when empty or zero, because signalFromJson requires each of them.
QJsonObject signalToJson(const ClipRationale::Signal& s) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), s.name);
    o.insert(QStringLiteral("score"), s.score);
    o.insert(QStringLiteral("description"), s.description);
    o.insert(QStringLiteral("emoji"), s.emoji);
    o.insert(QStringLiteral("weight"), s.weight);
    return o;
}

// The initialiser is positional, so its order must follow the declaration order of Signal. An
// entry that is not an object is reported under the key of the list, "signals".
ClipRationale::Signal signalFromJson(const QJsonValue& v) {
    if (!v.isObject()) throw json::DecodeError(QStringLiteral("signals"));
    const auto o = v.toObject();
    return ClipRationale::Signal{
        json::requireString(o, QStringLiteral("name")),
        json::requireNumber(o, QStringLiteral("score")),
        json::requireString(o, QStringLiteral("description")),
        json::requireString(o, QStringLiteral("emoji")),
        json::requireNumber(o, QStringLiteral("weight")),
    };
}

// The three texts are alternative wordings of the same signal; signalExplanation picks one by
// score. The pointers refer to UTF-8 string literals, so they stay valid for the whole run and are
// decoded with QString::fromUtf8.
struct SignalSpec {
    const char* name;
    double weight;
    const char* emoji;
    const char* high;
    const char* medium;
    const char* low;
};

// Table order; the argument index says which sub-score feeds each signal.
struct SignalRow {
    SignalSpec spec;
    // Index from 0 to 8 into the args array of signalExplanation. It is not the row number: the
    // sixth row takes argument 6, and the last row takes argument 5.
    int argument;
};

// The order of the rows matters beyond layout, because the stable sort keeps it between signals of
// equal product. The weights add up to 1.12; in this code they only order the list, and nothing
// divides by their sum.
const std::array<SignalRow, 9>& signalTable() {
    static const std::array<SignalRow, 9> table{{
        {{"Thought Completeness", 0.18, "\U0001F4AD",
          "Complete, self-contained idea with natural conclusion", "Mostly complete thought",
          "Incomplete \u2014 segment may be cut mid-idea"},
         0},
        {{"Profundity", 0.14, "\U0001F9E0",
          "Reveals a non-obvious insight or reframes understanding",
          "Contains meaningful content worth sharing",
          "Informational but not particularly memorable"},
         1},
        {{"Quotability", 0.12, "\U0001F4E3",
          "Highly quotable \u2014 strong standalone spoken quote",
          "Shareable as a clip with some context", "Works better as part of a longer clip"},
         2},
        {{"Hook Strength", 0.14, "\U0001FA9D", "Opening immediately stops the scroll",
          "Decent opening pull", "Weak opening \u2014 may lose viewers early"},
         3},
        {{"Emotional Resonance", 0.12, "\u2764\uFE0F\u200D\U0001F525",
          "Strong surprise, humor, inspiration, or controversy", "Some emotional charge",
          "Mostly flat emotionally"},
         4},
        {{"Standalone Clarity", 0.14, "\U0001F9E9",
          "Perfectly understandable with zero outside context",
          "Mostly understandable as a standalone clip",
          "Requires outside context (unanswered questions or missing references)"},
         6},
        {{"Narrative Arc", 0.08, "\U0001F4D6", "Clear setup \u2192 tension \u2192 resolution",
          "Partial narrative shape", "Little narrative progression"},
         7},
        {{"Information Density", 0.08, "\U0001F4A1",
          "Teaches, reveals, or reframes something concrete", "Some useful information",
          "Low information payoff"},
         8},
        {{"Topic Relevance", 0.12, "\U0001F3AF",
          "Strongly advances the video's main thesis / themes",
          "Partially related to the video's main subject",
          "Tangent \u2014 locally engaging but off the main topic"},
         5},
    }};
    return table;
}

}  // namespace

// Scores and weights are compared exactly, without a tolerance, so a signal holding NaN is not
// even equal to itself.
bool ClipRationale::Signal::operator==(const Signal& o) const {
    return name == o.name && score == o.score && description == o.description && emoji == o.emoji &&
           weight == o.weight;
}

QJsonObject ClipRationale::toJson() const {
    QJsonObject o;
    QJsonArray list;
    for (const auto& s : signalList) list.append(signalToJson(s));
    o.insert(QStringLiteral("signals"), list);
    json::put(o, QStringLiteral("activityLabel"), activityLabel);
    json::put(o, QStringLiteral("promptMatchScore"), promptMatchScore);
    json::put(o, QStringLiteral("promptMatchReason"), promptMatchReason);
    json::put(o, QStringLiteral("transformationScore"), transformationScore);
    json::put(o, QStringLiteral("audioTextureScore"), audioTextureScore);
    json::put(o, QStringLiteral("motionScore"), motionScore);
    json::put(o, QStringLiteral("completenessScore"), completenessScore);
    // Stored as text and not as a number, so reordering the enumerators does not change the
    // meaning of stored records.
    o.insert(QStringLiteral("contentType"), rawValue(contentType));
    json::put(o, QStringLiteral("internalShotCount"), internalShotCount);
    // A list that is present but empty is written as an empty array, which fromJson reads back as
    // present and empty, distinct from no list at all.
    if (llmEmojis) {
        QJsonArray emojis;
        for (const auto& e : *llmEmojis) {
            QJsonObject item;
            item.insert(QStringLiteral("emoji"), e.emoji);
            item.insert(QStringLiteral("phrase"), e.phrase);
            emojis.append(item);
        }
        o.insert(QStringLiteral("llmEmojis"), emojis);
    }
    return o;
}

QString ClipRationale::toJsonText() const {
    return json::toText(toJson());
}

// Stops at the first key that does not decode; the partly filled record is dropped with the
// exception, so a caller gets a whole record or none.
ClipRationale ClipRationale::fromJson(const QJsonObject& o) {
    ClipRationale r;
    for (const auto& v : json::requireArray(o, QStringLiteral("signals"))) {
        r.signalList.push_back(signalFromJson(v));
    }
    r.activityLabel = json::optionalString(o, QStringLiteral("activityLabel"));
    r.promptMatchScore = json::optionalNumber(o, QStringLiteral("promptMatchScore"));
    r.promptMatchReason = json::optionalString(o, QStringLiteral("promptMatchReason"));
    r.transformationScore = json::optionalNumber(o, QStringLiteral("transformationScore"));
    r.audioTextureScore = json::optionalNumber(o, QStringLiteral("audioTextureScore"));
    r.motionScore = json::optionalNumber(o, QStringLiteral("motionScore"));
    r.completenessScore = json::optionalNumber(o, QStringLiteral("completenessScore"));
    const auto type =
        fromRawValue<ContentType>(json::requireString(o, QStringLiteral("contentType")));
    // An unknown text is an error and does not fall back to the default speech, so one
    // unrecognised type makes the whole record undecodable.
    if (!type) throw json::DecodeError(QStringLiteral("contentType"));
    r.contentType = *type;
    r.internalShotCount = json::optionalInt64(o, QStringLiteral("internalShotCount"));
    const auto emojis = o.value(QStringLiteral("llmEmojis"));
    // A missing key and an explicit null both mean no list, while any other value that is not an
    // array throws.
    if (!emojis.isUndefined() && !emojis.isNull()) {
        if (!emojis.isArray()) throw json::DecodeError(QStringLiteral("llmEmojis"));
        std::vector<LLMEmoji> list;
        for (const auto& v : emojis.toArray()) {
            if (!v.isObject()) throw json::DecodeError(QStringLiteral("llmEmojis"));
            const auto item = v.toObject();
            list.push_back({json::requireString(item, QStringLiteral("emoji")),
                            json::requireString(item, QStringLiteral("phrase"))});
        }
        r.llmEmojis = std::move(list);
    }
    return r;
}

// Bytes that do not parse to an object and objects that fromJson rejects end the same way. Only
// json::DecodeError is caught; other exceptions pass through to the caller.
std::optional<ClipRationale> ClipRationale::fromJSONBytes(const QByteArray& bytes) {
    const auto object = json::parseObject(bytes);
    if (!object) return std::nullopt;
    try {
        return fromJson(*object);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

std::optional<ClipRationale> ClipRationale::fromJSON(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return fromJSONBytes(text->toUtf8());
}

std::optional<ClipRationale::Signal> ClipRationale::strongestSignal() const {
    if (signalList.empty()) return std::nullopt;
    Signal best = signalList.front();
    for (size_t i = 1; i < signalList.size(); ++i) {
        // A tie keeps the earlier signal. A NaN further down the list never wins, but a NaN in
        // front stays, since no score compares greater than it.
        if (signalList[i].score > best.score) best = signalList[i];
    }
    return best;
}

// An empty label or reason is treated like an absent one, so it leaves no stray separator. Label
// "Cooking" with strongest description "Some useful information" and no reason gives "Cooking.
// Some useful information".
QString ClipRationale::highlightPhrases() const {
    QStringList phrases;
    if (activityLabel && !activityLabel->isEmpty()) phrases << *activityLabel;
    if (const auto strongest = strongestSignal()) phrases << strongest->description;
    if (promptMatchReason && !promptMatchReason->isEmpty()) phrases << *promptMatchReason;
    return phrases.join(QStringLiteral(". "));
}

ClipRationale ClipRationale::signalExplanation(double thoughtCompleteness, double profundity,
                                               double quotability, double hookStrength,
                                               double emotionalResonance, double topicRelevance,
                                               double standaloneClarity, double narrativeArc,
                                               double informationDensity,
                                               std::optional<std::vector<LLMEmoji>> llmEmojis) {
    // The argument indices in signalTable refer to this order. All nine are doubles, so the
    // compiler would not notice two of them swapped.
    const std::array<double, 9> args{thoughtCompleteness, profundity,         quotability,
                                     hookStrength,        emotionalResonance, topicRelevance,
                                     standaloneClarity,   narrativeArc,       informationDensity};
    std::vector<Signal> built;
    for (const auto& row : signalTable()) {
        const double score = args[static_cast<size_t>(row.argument)];
        // Starting from the low wording also covers a NaN score, which fails both comparisons
        // below.
        const char* text = row.spec.low;
        // Both limits are inclusive: 0.7 reads as high, 0.69 and 0.4 as medium, 0.39 as low. The
        // score is stored as given, without clamping.
        if (score >= 0.7) {
            text = row.spec.high;
        } else if (score >= 0.4) {
            text = row.spec.medium;
        }
        built.push_back({QString::fromUtf8(row.spec.name), score, QString::fromUtf8(text),
                         QString::fromUtf8(row.spec.emoji), row.spec.weight});
    }
    // With every score at 0.5 the order follows the weights: Thought Completeness (0.09) comes
    // first, then Profundity, Hook Strength and Standalone Clarity (0.07 each) in table order,
    // which only a stable sort guarantees.
    std::stable_sort(built.begin(), built.end(), [](const Signal& a, const Signal& b) {
        return productKey(a) > productKey(b);
    });
    ClipRationale r;
    r.signalList = std::move(built);
    // The same number is also in the Thought Completeness signal; the copy here can be read
    // without searching the sorted list. The optionals not set here stay absent.
    r.completenessScore = thoughtCompleteness;
    r.contentType = ContentType::speech;
    r.llmEmojis = std::move(llmEmojis);
    return r;
}

// An absent optional differs from one holding zero or an empty string.
bool ClipRationale::operator==(const ClipRationale& o) const {
    return signalList == o.signalList && activityLabel == o.activityLabel &&
           promptMatchScore == o.promptMatchScore && promptMatchReason == o.promptMatchReason &&
           transformationScore == o.transformationScore &&
           audioTextureScore == o.audioTextureScore && motionScore == o.motionScore &&
           completenessScore == o.completenessScore && contentType == o.contentType &&
           internalShotCount == o.internalShotCount && llmEmojis == o.llmEmojis;
}

QString rawValue(ClipRationale::ContentType value) {
    return rawValueIn(kContentTypes, value);
}

template <>
std::optional<ClipRationale::ContentType> fromRawValue<ClipRationale::ContentType>(
    const QString& text) {
    return caseIn(kContentTypes, text);
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<ClipRationale::ContentType>& allContentTypes() {
    static const std::vector<ContentType> all{
        ContentType::speech,   ContentType::asmr,  ContentType::action, ContentType::tutorial,
        ContentType::faceless, ContentType::music, ContentType::mixed};
    return all;
}

// Covers the same fields as operator==, which is what lets equal records hash alike. A field added
// here but not there would break hashed containers.
size_t qHash(const ClipRationale& r, size_t seed) {
    size_t h = coding::combine(seed, r.signalList.size());
    for (const auto& s : r.signalList) {
        h = coding::combine(h, ::qHash(s.name));
        h = coding::hashDouble(s.score, h);
        h = coding::combine(h, ::qHash(s.description));
        h = coding::combine(h, ::qHash(s.emoji));
        h = coding::hashDouble(s.weight, h);
    }
    h = coding::hashOptional(r.activityLabel, h);
    h = coding::hashOptional(r.promptMatchScore, h);
    h = coding::hashOptional(r.promptMatchReason, h);
    h = coding::hashOptional(r.transformationScore, h);
    h = coding::hashOptional(r.audioTextureScore, h);
    h = coding::hashOptional(r.motionScore, h);
    h = coding::hashOptional(r.completenessScore, h);
    h = coding::combine(h, ::qHash(rawValue(r.contentType)));
    // Presence is mixed in ahead of the value, so an absent count and a count of 0 take different
    // paths through the hash.
    h = coding::combine(h, r.internalShotCount ? 1 : 0);
    if (r.internalShotCount) h = coding::combine(h, ::qHash(*r.internalShotCount));
    h = coding::combine(h, r.llmEmojis ? 1 : 0);
    if (r.llmEmojis) {
        // The length goes in as well, so a present but empty list still contributes something of
        // its own.
        h = coding::combine(h, r.llmEmojis->size());
        for (const auto& e : *r.llmEmojis) {
            h = coding::combine(h, ::qHash(e.emoji));
            h = coding::combine(h, ::qHash(e.phrase));
        }
    }
    return h;
}

// Hashes the text, so the result does not depend on the numeric values of the enumerators.
size_t qHash(ClipRationale::ContentType value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}

}  // namespace vantorel::core
