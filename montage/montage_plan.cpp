#include "montage/montage_plan.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonArray>

#include <cmath>

namespace vantorel::montage {

namespace {
namespace json = core::json;

const QString kTemplateRaw[] = {"result_first", "build_to_payoff", "speed_ramp", "beat_sync",
                                "step_showcase"};
const QString kTransitionRaw[] = {"cut", "crossfade", "fadeblack", "fadewhite", "zoom"};

template <typename E>
E requireEnum(const QJsonObject& o, const QString& key) {
    const QString text = json::requireString(o, key);
    if (const auto value = core::fromRawValue<E>(text)) return *value;
    throw json::DecodeError(key);
}
}  // namespace

QString rawValue(NarrativeTemplate value) {
    return kTemplateRaw[int(value)];
}
QString rawValue(Transition value) {
    return kTransitionRaw[int(value)];
}

const std::vector<NarrativeTemplate>& allNarrativeTemplates() {
    static const std::vector<NarrativeTemplate> all = {
        NarrativeTemplate::resultFirst, NarrativeTemplate::buildToPayoff,
        NarrativeTemplate::speedRampProcess, NarrativeTemplate::beatSyncedMontage,
        NarrativeTemplate::stepShowcase};
    return all;
}
const std::vector<Transition>& allTransitions() {
    static const std::vector<Transition> all = {Transition::hardCut, Transition::crossFade,
                                                Transition::fadeBlack, Transition::fadeWhite,
                                                Transition::zoom};
    return all;
}

double MontageBeatGrid::nearestBeat(double time) const {
    const double p = period();
    if (p <= 0.0) return time;
    return anchor + p * std::round((time - anchor) / p);
}

QJsonObject MontageBeatGrid::toJson() const {
    QJsonArray list;
    for (double t : onsets) list.append(t);
    QJsonObject o{{"onsets", list}, {"bpm", bpm}, {"anchor", anchor}};
    if (isLikelyMusic) o.insert("isLikelyMusic", *isLikelyMusic);
    return o;
}

MontageBeatGrid MontageBeatGrid::fromJson(const QJsonObject& o) {
    MontageBeatGrid g;
    for (const auto& v : json::requireArray(o, "onsets")) {
        if (!v.isDouble()) throw json::DecodeError("onsets");
        g.onsets.push_back(v.toDouble());
    }
    g.bpm = json::requireNumber(o, "bpm");
    g.anchor = json::requireNumber(o, "anchor");
    g.isLikelyMusic = json::optionalBool(o, "isLikelyMusic");
    return g;
}

QJsonObject MontageSegment::toJson() const {
    QJsonObject o{{"id", core::coding::uuidText(id)},
                  {"sourceStart", sourceStart},
                  {"sourceEnd", sourceEnd},
                  {"transitionIn", rawValue(transitionIn)},
                  {"transitionOut", rawValue(transitionOut)},
                  {"viralityScore", viralityScore}};
    if (activityLabel) o.insert("activityLabel", *activityLabel);
    return o;
}

MontageSegment MontageSegment::fromJson(const QJsonObject& o) {
    MontageSegment s;
    s.id = core::coding::requireUuid(o, "id");
    s.sourceStart = json::requireNumber(o, "sourceStart");
    s.sourceEnd = json::requireNumber(o, "sourceEnd");
    s.transitionIn = requireEnum<Transition>(o, "transitionIn");
    s.transitionOut = requireEnum<Transition>(o, "transitionOut");
    s.activityLabel = json::optionalString(o, "activityLabel");
    s.viralityScore = json::requireNumber(o, "viralityScore");
    return s;
}

QJsonObject MontagePlan::toJson() const {
    QJsonArray list;
    for (const auto& s : segments) list.append(s.toJson());
    QJsonObject o{{"id", core::coding::uuidText(id)},
                  {"projectId", core::coding::uuidText(projectId)},
                  {"title", title},
                  {"template", rawValue(narrativeTemplate)},
                  {"segments", list},
                  {"targetDuration", targetDuration},
                  {"musicSync", musicSync},
                  {"createdAt", core::coding::dateText(createdAt)}};
    if (songFilePath) o.insert("songFilePath", *songFilePath);
    if (beatGrid) o.insert("beatGrid", beatGrid->toJson());
    return o;
}

MontagePlan MontagePlan::fromJson(const QJsonObject& o) {
    MontagePlan p;
    p.id = core::coding::requireUuid(o, "id");
    p.projectId = core::coding::requireUuid(o, "projectId");
    p.title = json::requireString(o, "title");
    p.narrativeTemplate = requireEnum<NarrativeTemplate>(o, "template");
    for (const auto& v : json::requireArray(o, "segments")) {
        if (!v.isObject()) throw json::DecodeError("segments");
        p.segments.push_back(MontageSegment::fromJson(v.toObject()));
    }
    p.targetDuration = json::requireNumber(o, "targetDuration");
    p.musicSync = json::requireBool(o, "musicSync");
    p.createdAt = core::coding::requireDate(o, "createdAt");
    p.songFilePath = json::optionalString(o, "songFilePath");
    if (!json::isAbsent(o, "beatGrid"))
        p.beatGrid = MontageBeatGrid::fromJson(json::requireObject(o, "beatGrid"));
    return p;
}

}  // namespace vantorel::montage

namespace vantorel::core {
template <>
std::optional<montage::NarrativeTemplate> fromRawValue<montage::NarrativeTemplate>(
    const QString& text) {
    return caseWithRawValue(montage::allNarrativeTemplates(), text);
}
template <>
std::optional<montage::Transition> fromRawValue<montage::Transition>(const QString& text) {
    return caseWithRawValue(montage::allTransitions(), text);
}
}  // namespace vantorel::core
