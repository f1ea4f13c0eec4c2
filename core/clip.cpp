/*
 * Turns one clip record into JSON and back, compares and hashes it, and works out its playing
 * length. One table of names gives each Column its text, and toJson and fromJson spell the same
 * names out again as keys. The filler-cut and rationale columns stay JSON text inside the record
 * and are decoded when a method asks for them. toJson, fromJson, operator== and qHash each list
 * the fields by hand, so a new field has to go into all four as well as into the table and the
 * enum.
 */
#include "core/clip.h"

#include "core/filler_cut_plan.h"
#include "core/record_coding.h"

#include <QHashFunctions>

#include <algorithm>

namespace vantorel::core {

namespace {

// Indexed by the integer value of Clip::Column, so the order must match the enumerators:
// Column::category has the value 4 and kColumnNames[4] is "category".
const char* const kColumnNames[] = {
    "id",
    "projectId",
    "title",
    "viralityScore",
    "category",
    "hookText",
    "aiReason",
    "startTime",
    "endTime",
    "cropRectJSON",
    "captionStyleJSON",
    "borderStyleJSON",
    "isFavorite",
    "isExported",
    "isCustom",
    "createdAt",
    "suggestedHashtags",
    "fillerCutJSON",
    "rationaleJSON",
    "colorAdjustmentsJSON",
    "audioAdjustmentsJSON",
    "voiceOverPath",
    "isMontage",
    "renderedFileURL",
    "salientX",
    "salientY",
    "hookCardJSON",
};
// Stops the build when a name is missing or extra. It checks the count alone: two swapped names
// would still compile and give both columns the wrong text.
static_assert(std::size(kColumnNames) == 27);

}  // namespace

// The list is built on the first call and shared from then on. C++ makes the initialization of a
// local static thread-safe, so the first call may come from any thread.
const std::vector<Clip::Column>& Clip::allColumns() {
    static const std::vector<Column> all = coding::columnsInOrder<Column>(kColumnNames);
    return all;
}

// The column must be a declared enumerator, since its value is used as an index without a bounds
// check.
QString rawValue(Clip::Column column) {
    return QString::fromLatin1(kColumnNames[static_cast<int>(column)]);
}

// The inverse of rawValue, working from the same table, so a renamed column changes in both
// directions at once.
template <>
std::optional<Clip::Column> fromRawValue<Clip::Column>(const QString& text) {
    return coding::columnNamed<Clip::Column>(kColumnNames, text);
}

// Plain fields are inserted directly and optional ones go through json::put. fromJson pairs these
// with its require and optional reads, so a field that changes group here must change its read
// there too.
QJsonObject Clip::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("projectId"), coding::uuidText(projectId));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("viralityScore"), viralityScore);
    o.insert(QStringLiteral("category"), rawValue(category));
    o.insert(QStringLiteral("hookText"), hookText);
    o.insert(QStringLiteral("aiReason"), aiReason);
    o.insert(QStringLiteral("startTime"), startTime);
    o.insert(QStringLiteral("endTime"), endTime);
    json::put(o, QStringLiteral("cropRectJSON"), cropRectJSON);
    json::put(o, QStringLiteral("captionStyleJSON"), captionStyleJSON);
    json::put(o, QStringLiteral("borderStyleJSON"), borderStyleJSON);
    o.insert(QStringLiteral("isFavorite"), isFavorite);
    o.insert(QStringLiteral("isExported"), isExported);
    o.insert(QStringLiteral("isCustom"), isCustom);
    o.insert(QStringLiteral("createdAt"), coding::dateText(createdAt));
    json::put(o, QStringLiteral("suggestedHashtags"), suggestedHashtags);
    json::put(o, QStringLiteral("fillerCutJSON"), fillerCutJSON);
    json::put(o, QStringLiteral("rationaleJSON"), rationaleJSON);
    json::put(o, QStringLiteral("colorAdjustmentsJSON"), colorAdjustmentsJSON);
    json::put(o, QStringLiteral("audioAdjustmentsJSON"), audioAdjustmentsJSON);
    json::put(o, QStringLiteral("voiceOverPath"), voiceOverPath);
    o.insert(QStringLiteral("isMontage"), isMontage);
    json::put(o, QStringLiteral("renderedFileURL"), renderedFileURL);
    json::put(o, QStringLiteral("salientX"), salientX);
    json::put(o, QStringLiteral("salientY"), salientY);
    json::put(o, QStringLiteral("hookCardJSON"), hookCardJSON);
    return o;
}

// The clip is filled in a local and returned at the end, so a throw leaves no half-read record
// behind. Numbers are taken as they stand: viralityScore is not held to a range, and endTime may
// lie before startTime.
Clip Clip::fromJson(const QJsonObject& o) {
    Clip c;
    c.id = coding::requireUuid(o, QStringLiteral("id"));
    c.projectId = coding::requireUuid(o, QStringLiteral("projectId"));
    c.title = json::requireString(o, QStringLiteral("title"));
    c.viralityScore = json::requireInt64(o, QStringLiteral("viralityScore"));
    const auto category =
        fromRawValue<ClipCategory>(json::requireString(o, QStringLiteral("category")));
    // No fallback to the struct's default category: a silently replaced value would be written out
    // as real by the next toJson.
    if (!category) throw json::DecodeError(QStringLiteral("category"));
    c.category = *category;
    c.hookText = json::requireString(o, QStringLiteral("hookText"));
    c.aiReason = json::requireString(o, QStringLiteral("aiReason"));
    c.startTime = json::requireNumber(o, QStringLiteral("startTime"));
    c.endTime = json::requireNumber(o, QStringLiteral("endTime"));
    c.cropRectJSON = json::optionalString(o, QStringLiteral("cropRectJSON"));
    c.captionStyleJSON = json::optionalString(o, QStringLiteral("captionStyleJSON"));
    c.borderStyleJSON = json::optionalString(o, QStringLiteral("borderStyleJSON"));
    c.isFavorite = json::requireBool(o, QStringLiteral("isFavorite"));
    c.isExported = json::requireBool(o, QStringLiteral("isExported"));
    c.isCustom = json::requireBool(o, QStringLiteral("isCustom"));
    c.createdAt = coding::requireDate(o, QStringLiteral("createdAt"));
    c.suggestedHashtags = json::optionalString(o, QStringLiteral("suggestedHashtags"));
    c.fillerCutJSON = json::optionalString(o, QStringLiteral("fillerCutJSON"));
    c.rationaleJSON = json::optionalString(o, QStringLiteral("rationaleJSON"));
    c.colorAdjustmentsJSON = json::optionalString(o, QStringLiteral("colorAdjustmentsJSON"));
    c.audioAdjustmentsJSON = json::optionalString(o, QStringLiteral("audioAdjustmentsJSON"));
    c.voiceOverPath = json::optionalString(o, QStringLiteral("voiceOverPath"));
    c.isMontage = json::requireBool(o, QStringLiteral("isMontage"));
    c.renderedFileURL = json::optionalString(o, QStringLiteral("renderedFileURL"));
    c.salientX = json::optionalNumber(o, QStringLiteral("salientX"));
    c.salientY = json::optionalNumber(o, QStringLiteral("salientY"));
    c.hookCardJSON = json::optionalString(o, QStringLiteral("hookCardJSON"));
    return c;
}

// Without a usable plan, start 12.0 and end 20.5 give 8.5, while an end at or before the start
// gives 0.1. The floor belongs to that branch alone; a plan's length is returned just as
// keptDuration gives it. The plan text is decoded on each call.
double Clip::effectiveDuration() const {
    // A plan that decodes but keeps no segment counts as no plan, so the clip falls back to its
    // full span.
    if (const auto plan = FillerCutPlan::fromJSON(fillerCutJSON);
        plan && !plan->keepSegments.empty()) {
        return FillerCutPlan::keptDuration(plan->keepSegments);
    }
    return std::max(endTime - startTime, 0.1);
}

// Uses the same test as effectiveDuration, so it is true exactly when that method takes its length
// from the plan. Change the two together.
bool Clip::hasFillerCuts() const {
    const auto plan = FillerCutPlan::fromJSON(fillerCutJSON);
    return plan && !plan->keepSegments.empty();
}

// ClipFeedbackService::makeEvent relies on the empty result to leave an event's content type
// unset.
std::optional<ClipRationale> Clip::decodedRationale() const {
    return ClipRationale::fromJSON(rationaleJSON);
}

// The JSON columns are compared as text, so two plans that differ only in spacing make the clips
// unequal. An absent optional also differs from one holding an empty string. Times are compared
// exactly, without a tolerance.
bool Clip::operator==(const Clip& o) const {
    return id == o.id && projectId == o.projectId && title == o.title &&
           viralityScore == o.viralityScore && category == o.category && hookText == o.hookText &&
           aiReason == o.aiReason && startTime == o.startTime && endTime == o.endTime &&
           cropRectJSON == o.cropRectJSON && captionStyleJSON == o.captionStyleJSON &&
           borderStyleJSON == o.borderStyleJSON && isFavorite == o.isFavorite &&
           isExported == o.isExported && isCustom == o.isCustom && createdAt == o.createdAt &&
           suggestedHashtags == o.suggestedHashtags && fillerCutJSON == o.fillerCutJSON &&
           rationaleJSON == o.rationaleJSON && colorAdjustmentsJSON == o.colorAdjustmentsJSON &&
           audioAdjustmentsJSON == o.audioAdjustmentsJSON && voiceOverPath == o.voiceOverPath &&
           isMontage == o.isMontage && renderedFileURL == o.renderedFileURL &&
           salientX == o.salientX && salientY == o.salientY && hookCardJSON == o.hookCardJSON;
}

// Clips that compare equal must hash equal, so this may use only fields that operator== compares.
size_t qHash(const Clip& c, size_t seed) {
    // The :: is needed: inside this namespace the overloads declared here hide Qt's global qHash,
    // and for built-in types such as qint64 no argument-dependent lookup would bring it back.
    size_t h = coding::combine(seed, ::qHash(c.id));
    h = coding::combine(h, ::qHash(c.projectId));
    h = coding::combine(h, ::qHash(c.title));
    h = coding::combine(h, ::qHash(c.viralityScore));
    h = coding::combine(h, ::qHash(rawValue(c.category)));
    h = coding::combine(h, ::qHash(c.hookText));
    h = coding::combine(h, ::qHash(c.aiReason));
    h = coding::hashDouble(c.startTime, h);
    h = coding::hashDouble(c.endTime, h);
    h = coding::hashOptional(c.cropRectJSON, h);
    h = coding::hashOptional(c.captionStyleJSON, h);
    h = coding::hashOptional(c.borderStyleJSON, h);
    h = coding::combine(h, c.isFavorite ? 1 : 0);
    h = coding::combine(h, c.isExported ? 1 : 0);
    h = coding::combine(h, c.isCustom ? 1 : 0);
    // QDateTime equality compares instants, so 12:00 UTC equals 14:00 at UTC+2. Hashing the
    // milliseconds since the epoch gives both the same hash, as the equality rule demands.
    h = coding::combine(h, ::qHash(c.createdAt.toMSecsSinceEpoch()));
    h = coding::hashOptional(c.suggestedHashtags, h);
    h = coding::hashOptional(c.fillerCutJSON, h);
    h = coding::hashOptional(c.rationaleJSON, h);
    h = coding::hashOptional(c.colorAdjustmentsJSON, h);
    h = coding::hashOptional(c.audioAdjustmentsJSON, h);
    h = coding::hashOptional(c.voiceOverPath, h);
    h = coding::combine(h, c.isMontage ? 1 : 0);
    h = coding::hashOptional(c.renderedFileURL, h);
    h = coding::hashOptional(c.salientX, h);
    h = coding::hashOptional(c.salientY, h);
    return coding::hashOptional(c.hookCardJSON, h);
}

}  // namespace vantorel::core
