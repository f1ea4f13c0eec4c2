/*
 * Turns scored moments into compact pool entries and back, and pools into JSON and back. The entry
 * keeps only part of a moment, so toScoredMoment() does not restore the signal list but builds it
 * anew from the stored numbers, with fixed weights and texts picked by threshold.
 * toScoredTimeRange() then finds its scores in that list by signal name, which ties it to the
 * names the builders use. Decoding throws on the first entry it cannot accept.
 */
#include "core/scored_moment.h"

#include "core/record_coding.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::core {

namespace {

// score × weight, with NaN sorted last so the order stays well defined.
double productKey(const ClipRationale::Signal& s) {
    const double p = s.score * s.weight;
    return std::isnan(p) ? -std::numeric_limits<double>::infinity() : p;
}

using Signal = ClipRationale::Signal;

// The first tier whose bound the score reaches (NaN reaches none).
QString tier(double score, std::initializer_list<std::pair<double, const char*>> tiers,
             const char* lowest) {
    // Bounds must be listed from highest to lowest, because the first match wins. With 0.8, 0.6
    // and 0.4, a score of 0.65 fails the first and takes the 0.6 text; exactly 0.8 takes the top
    // one.
    for (const auto& [bound, text] : tiers) {
        if (score >= bound) return QString::fromUtf8(text);
    }
    return QString::fromUtf8(lowest);
}

// The name is a lookup key for toScoredTimeRange(), so it must change in both places. The weight
// 0.25 is the largest of the four builders; together they reach 0.8, not 1, so the products serve
// for ranking and are no weighted average.
Signal visualSignal(double score) {
    return {QStringLiteral("Visual Saliency"), score,
            tier(score,
                 {{0.8, "Extremely high visual attention \u2014 dominant on-screen subject"},
                  {0.6, "Strong visual saliency with clear focal point"},
                  {0.4, "Moderate visual interest"}},
                 "Low visual saliency \u2014 background or static frame"),
            QString::fromUtf8("\U0001F441"), 0.25};
}

Signal audioSignal(const std::optional<double>& texture) {
    // An absent texture differs from a measured 0.0: absent gives "Audio Energy" at a neutral 0.5,
    // while 0.0 gives "Audio Texture" with the lowest text. Both weigh 0.2.
    if (!texture) {
        return {QStringLiteral("Audio Energy"), 0.5, QStringLiteral("Moderate audio activity"),
                QString::fromUtf8("\U0001F50A"), 0.2};
    }
    return {QStringLiteral("Audio Texture"), *texture,
            tier(*texture,
                 {{0.8, "Dense ASMR triggers \u2014 tapping, scratching, or crinkling sounds"},
                  {0.6, "Rich audio texture with satisfying sound design"},
                  {0.4, "Moderate audio texture"}},
                 "Minimal texture audio"),
            QString::fromUtf8("\U0001F3A7"), 0.2};
}

Signal motionSignal(double score) {
    return {QStringLiteral("Motion Intensity"), score,
            tier(score,
                 {{0.8, "High-action sequence with rapid movement \u2014 keeps viewers engaged"},
                  {0.6, "Dynamic movement creates visual interest"},
                  {0.4, "Moderate motion"}},
                 "Mostly static \u2014 works for ASMR or reaction content"),
            QString::fromUtf8("\u26A1\uFE0F"), 0.15};
}

// Two bounds instead of three, and a lower top one: 0.75 already earns the strongest text here,
// but only the second tier in the other builders.
Signal transformationSignal(double score) {
    return {QStringLiteral("Transformation"), score,
            tier(score,
                 {{0.7, "Strong before/after transformation \u2014 highly satisfying reveal"},
                  {0.4, "Visible change creates a mini arc"}},
                 "Consistent visual throughout"),
            QString::fromUtf8("\u2728"), 0.2};
}

}  // namespace

// Scores in the rationale win over the segment's. Transformation and coherence come out set even
// if the moment was rebuilt from an entry without them, as 0.0 and 0.5. Signals, keyframe time,
// shot count, confidence and feature print are not carried over.
MontagePoolEntry ScoredMoment::toPoolEntry() const {
    MontagePoolEntry e;
    e.startTime = segment.startTime;
    e.endTime = segment.endTime;
    e.viralityScore = viralityScore;
    e.activityLabel = segment.activityLabel;
    e.motionScore = rationale.motionScore.value_or(segment.motionScore);
    e.transformationScore = rationale.transformationScore.value_or(segment.transformationScore);
    e.coherenceScore = segment.coherenceScore;
    e.audioTextureScore = rationale.audioTextureScore;
    e.contentType = rationale.contentType;
    return e;
}

ScoredTimeRange ScoredMoment::toScoredTimeRange() const {
    ScoredTimeRange range;
    range.startTime = segment.startTime;
    range.endTime = segment.endTime;
    // Neutral values that stay when the rationale holds no matching signal.
    range.visualScore = 0.5;
    range.audioScore = 0.5;
    for (const auto& s : rationale.signalList) {
        if (s.name == QLatin1String("Visual Saliency")) {
            range.visualScore = s.score;
            break;
        }
    }
    // Either audio name counts, since audioSignal() picks one depending on whether a texture was
    // measured.
    for (const auto& s : rationale.signalList) {
        if (s.name == QLatin1String("Audio Energy") || s.name == QLatin1String("Audio Texture")) {
            range.audioScore = s.score;
            break;
        }
    }
    return range;
}

QJsonObject MontagePoolEntry::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("startTime"), startTime);
    o.insert(QStringLiteral("endTime"), endTime);
    o.insert(QStringLiteral("viralityScore"), viralityScore);
    json::put(o, QStringLiteral("activityLabel"), activityLabel);
    o.insert(QStringLiteral("motionScore"), motionScore);
    json::put(o, QStringLiteral("transformationScore"), transformationScore);
    json::put(o, QStringLiteral("coherenceScore"), coherenceScore);
    json::put(o, QStringLiteral("audioTextureScore"), audioTextureScore);
    // The key is left out when there is no content type, which fromJson() reads back as none.
    if (contentType) o.insert(QStringLiteral("contentType"), rawValue(*contentType));
    return o;
}

MontagePoolEntry MontagePoolEntry::fromJson(const QJsonObject& o) {
    MontagePoolEntry e;
    e.startTime = json::requireNumber(o, QStringLiteral("startTime"));
    e.endTime = json::requireNumber(o, QStringLiteral("endTime"));
    e.viralityScore = json::requireNumber(o, QStringLiteral("viralityScore"));
    e.activityLabel = json::optionalString(o, QStringLiteral("activityLabel"));
    e.motionScore = json::requireNumber(o, QStringLiteral("motionScore"));
    e.transformationScore = json::optionalNumber(o, QStringLiteral("transformationScore"));
    e.coherenceScore = json::optionalNumber(o, QStringLiteral("coherenceScore"));
    e.audioTextureScore = json::optionalNumber(o, QStringLiteral("audioTextureScore"));
    if (const auto text = json::optionalString(o, QStringLiteral("contentType"))) {
        e.contentType = fromRawValue<ClipRationale::ContentType>(*text);
        // A text that matches no known content type rejects the entry instead of being read as
        // absent.
        if (!e.contentType) throw json::DecodeError(QStringLiteral("contentType"));
    }
    return e;
}

ScoredMoment MontagePoolEntry::toScoredMoment() const {
    ScoredMoment m;
    m.segment.startTime = startTime;
    m.segment.endTime = endTime;
    m.segment.activityLabel = activityLabel;
    // The entry stores neither confidence nor shot count, so both restart at zero.
    m.segment.classificationConfidence = 0.0;
    // The segment's scores are plain numbers and need a default: coherence a neutral 0.5,
    // transformation 0.0. The rationale below keeps a missing transformation empty.
    m.segment.coherenceScore = coherenceScore.value_or(0.5);
    m.segment.transformationScore = transformationScore.value_or(0.0);
    m.segment.motionScore = motionScore;
    m.segment.internalShotCount = 0;
    // Midpoint of the moment: a start of 10 and an end of 16 give 13.
    m.segment.keyframeTime = startTime + (endTime - startTime) * 0.5;
    m.viralityScore = viralityScore;

    // The entry has no visual score of its own, so the virality score stands in for it, and
    // toScoredTimeRange() later returns it as visualScore.
    std::vector<Signal> built{visualSignal(viralityScore), audioSignal(audioTextureScore),
                              motionSignal(motionScore)};
    // Tests the entry's optional, not the segment's 0.0 default, so an unmeasured transformation
    // adds no signal.
    if (transformationScore) built.push_back(transformationSignal(*transformationScore));
    // Highest product first. Virality 0.6, no texture, motion 0.9 and transformation 0.7 give
    // 0.15, 0.10, 0.135 and 0.14, so the order is visual, transformation, motion, audio. Equal
    // products keep the order in which they were built.
    std::stable_sort(built.begin(), built.end(), [](const Signal& a, const Signal& b) {
        return productKey(a) > productKey(b);
    });

    m.rationale.signalList = std::move(built);
    m.rationale.activityLabel = activityLabel;
    m.rationale.transformationScore = transformationScore;
    m.rationale.audioTextureScore = audioTextureScore;
    m.rationale.motionScore = motionScore;
    m.rationale.contentType = contentType.value_or(ClipRationale::ContentType::mixed);
    return m;
}

QJsonArray encodePoolEntries(const std::vector<MontagePoolEntry>& entries) {
    QJsonArray array;
    for (const auto& e : entries) array.append(e.toJson());
    return array;
}

std::vector<MontagePoolEntry> decodePoolEntries(const QJsonArray& array) {
    std::vector<MontagePoolEntry> out;
    for (const auto& v : array) {
        // toObject() would turn a non-object into an empty object, so this check reports the entry
        // itself rather than a missing key. Throwing drops what was decoded so far; an empty array
        // gives an empty pool.
        if (!v.isObject()) throw json::DecodeError(QStringLiteral("entry"));
        out.push_back(MontagePoolEntry::fromJson(v.toObject()));
    }
    return out;
}

}  // namespace vantorel::core
