/*
 * Describes how a clip is framed: crop rectangles as fractions of the frame, timed segments with
 * their own crops, and the layout and speaker settings around them. The fromJson and
 * fromJsonObject readers are strict and throw json::DecodeError, while ClipReframeData::fromJSON
 * catches that, tries the text as a bare rectangle and at last settles for defaults. Zooms, ease
 * duration and colours are brought into range while reading, so the writers put out the fields as
 * they stand. The enum texts come from three tables that the writers, readers and hashes share.
 */
#include "core/clip_framing.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorel::core {

namespace {

// These texts end up in stored JSON. Renaming one makes data written with the former text fail to
// decode, since an unknown text throws.
constexpr RawValueTable<ReframeLayoutMode, 3> kLayouts{{
    {ReframeLayoutMode::single, "single"},
    {ReframeLayoutMode::sideBySide, "sideBySide"},
    {ReframeLayoutMode::stackedInterview, "stackedInterview"},
}};
constexpr RawValueTable<ReframeSegmentTrigger, 4> kTriggers{{
    {ReframeSegmentTrigger::clipStart, "clipStart"},
    {ReframeSegmentTrigger::hardCut, "hardCut"},
    {ReframeSegmentTrigger::faceChange, "faceChange"},
    {ReframeSegmentTrigger::subjectMotion, "subjectMotion"},
}};
constexpr RawValueTable<ReframeTransitionStyle, 2> kTransitions{{
    {ReframeTransitionStyle::hard, "hard"},
    {ReframeTransitionStyle::ease, "ease"},
}};

double clampNumber(double value, double low, double high) {
    // Comparisons with NaN are false, so std::clamp would pass it through. Infinities need no such
    // test; they clamp to one of the ends.
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}

// Only an absent key gives the default. A crop that is present but malformed throws instead of
// being replaced.
CropRect optionalCrop(const QJsonObject& o, const QString& key) {
    if (json::isAbsent(o, key)) return CropRect::speakerDefault();
    return CropRect::fromJson(json::requireObject(o, key));
}

qint64 truncated(double value) {
    // Converting a double that does not fit into qint64 is undefined behaviour in C++. The limit
    // lies just under 2^63, about 9.223e18; anything beyond it, and NaN or infinity, becomes 0.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
    return static_cast<qint64>(value);  // toward zero
}

}  // namespace

// Shrinks the crop around its centre. For x 0.2, y 0.1, width 0.4, height 0.8 and zoom 2, the size
// becomes 0.2 by 0.4 and the corner moves to 0.3, 0.3.
CropRect CropRect::zoomed(double zoom) const {
    // Written as a negation so that a NaN zoom also returns the crop unchanged. Zooms of 1.001 or
    // less do the same, so this never enlarges the crop.
    if (!(zoom > 1.001)) return *this;
    const double newWidth = std::min(width * (1.0 / zoom), 1.0);
    const double newHeight = std::min(height * (1.0 / zoom), 1.0);
    double newX = x + width * 0.5 - newWidth * 0.5;
    double newY = y + height * 0.5 - newHeight * 0.5;
    // Slides the crop back inside the frame without resizing it: x 0.9 and width 0.4 at zoom 2
    // give x 1.0 and width 0.2, and x is then pulled to 0.8. The size was capped at 1.0 above, so
    // the upper limit cannot fall below zero.
    newX = std::min(newX, 1.0 - newWidth);
    newX = std::max(newX, 0.0);
    // With NaN as first argument std::min and std::max return it, so the two limits above let it
    // through.
    if (std::isnan(newX)) newX = 0.0;
    newY = std::min(newY, 1.0 - newHeight);
    newY = std::max(newY, 0.0);
    if (std::isnan(newY)) newY = 0.0;
    return {newX, newY, newWidth, newHeight};
}

// Each value is cut toward zero on its own. On a 1920 by 1080 frame, x 0.25 and width 0.3333 give
// 480 and 639 (from 639.936). For values that are not negative, x plus width therefore never
// passes the exact right edge.
CropRect::PixelRect CropRect::pixelRect(qint64 frameWidth, qint64 frameHeight) const {
    const auto w = static_cast<double>(frameWidth);
    const auto h = static_cast<double>(frameHeight);
    return {truncated(x * w), truncated(y * h), truncated(width * w), truncated(height * h)};
}

QJsonObject CropRect::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("x"), x);
    o.insert(QStringLiteral("y"), y);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("height"), height);
    return o;
}

CropRect CropRect::fromJson(const QJsonObject& o) {
    return {json::requireNumber(o, QStringLiteral("x")),
            json::requireNumber(o, QStringLiteral("y")),
            json::requireNumber(o, QStringLiteral("width")),
            json::requireNumber(o, QStringLiteral("height"))};
}

QJsonObject ReframeTimelineSegment::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("startTime"), startTime);
    o.insert(QStringLiteral("endTime"), endTime);
    o.insert(QStringLiteral("crop"), crop.toJson());
    o.insert(QStringLiteral("autoCrop"), autoCrop.toJson());
    o.insert(QStringLiteral("isLocked"), isLocked);
    o.insert(QStringLiteral("trigger"), rawValue(trigger));
    o.insert(QStringLiteral("enterTransition"), rawValue(enterTransition));
    return o;
}

ReframeTimelineSegment ReframeTimelineSegment::fromJson(const QJsonObject& o) {
    ReframeTimelineSegment s;
    s.id = coding::requireUuid(o, QStringLiteral("id"));
    s.startTime = json::requireNumber(o, QStringLiteral("startTime"));
    s.endTime = json::requireNumber(o, QStringLiteral("endTime"));
    s.crop = CropRect::fromJson(json::requireObject(o, QStringLiteral("crop")));
    s.autoCrop = CropRect::fromJson(json::requireObject(o, QStringLiteral("autoCrop")));
    s.isLocked = json::requireBool(o, QStringLiteral("isLocked"));
    const auto trigger =
        fromRawValue<ReframeSegmentTrigger>(json::requireString(o, QStringLiteral("trigger")));
    // An unknown trigger or transition rejects the segment, and with it the whole ClipReframeData
    // being read.
    if (!trigger) throw json::DecodeError(QStringLiteral("trigger"));
    s.trigger = *trigger;
    const auto transition = fromRawValue<ReframeTransitionStyle>(
        json::requireString(o, QStringLiteral("enterTransition")));
    if (!transition) throw json::DecodeError(QStringLiteral("enterTransition"));
    s.enterTransition = *transition;
    return s;
}

bool ReframeTimelineSegment::operator==(const ReframeTimelineSegment& o) const {
    return id == o.id && startTime == o.startTime && endTime == o.endTime && crop == o.crop &&
           autoCrop == o.autoCrop && isLocked == o.isLocked && trigger == o.trigger &&
           enterTransition == o.enterTransition;
}

QJsonObject ClipReframeData::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("primaryCrop"), primaryCrop.toJson());
    o.insert(QStringLiteral("layoutMode"), rawValue(layoutMode));
    o.insert(QStringLiteral("speakerA"), speakerA.toJson());
    o.insert(QStringLiteral("speakerB"), speakerB.toJson());
    o.insert(QStringLiteral("speakerAName"), speakerAName);
    o.insert(QStringLiteral("speakerBName"), speakerBName);
    o.insert(QStringLiteral("speakerAZoom"), speakerAZoom);
    o.insert(QStringLiteral("speakerBZoom"), speakerBZoom);
    o.insert(QStringLiteral("speakerAColorHex"), speakerAColorHex);
    o.insert(QStringLiteral("speakerBColorHex"), speakerBColorHex);
    o.insert(QStringLiteral("sceneAwareEnabled"), sceneAwareEnabled);
    QJsonArray segments;
    for (const auto& s : timelineSegments) segments.append(s.toJson());
    o.insert(QStringLiteral("timelineSegments"), segments);
    o.insert(QStringLiteral("easeDuration"), easeDuration);
    // Derived from layoutMode, not a field of its own. fromJsonObject looks at it only when
    // layoutMode is absent. It cannot tell the two dual layouts apart: sideBySide read from the
    // flag alone would come back as stackedInterview.
    o.insert(QStringLiteral("isDualSpeakerMode"), layoutMode != ReframeLayoutMode::single);
    return o;
}

QString ClipReframeData::toJsonText() const {
    return json::toText(toJson());
}

ClipReframeData ClipReframeData::fromJsonObject(const QJsonObject& o) {
    ClipReframeData d;
    // The one required key. A bare rectangle lacks it, and the resulting throw is what sends
    // fromJSON on to its second attempt.
    d.primaryCrop = CropRect::fromJson(json::requireObject(o, QStringLiteral("primaryCrop")));
    d.speakerA = optionalCrop(o, QStringLiteral("speakerA"));
    d.speakerB = optionalCrop(o, QStringLiteral("speakerB"));
    d.speakerAName = json::optionalString(o, QStringLiteral("speakerAName")).value_or(QString());
    d.speakerBName = json::optionalString(o, QStringLiteral("speakerBName")).value_or(QString());
    // Out-of-range zooms are corrected, not rejected: 0.5 becomes 1.0 and 7 becomes 5.0. An absent
    // zoom means 1.0, which CropRect::zoomed treats as no change.
    d.speakerAZoom = clampNumber(
        json::optionalNumber(o, QStringLiteral("speakerAZoom")).value_or(1.0), 1.0, 5.0);
    d.speakerBZoom = clampNumber(
        json::optionalNumber(o, QStringLiteral("speakerBZoom")).value_or(1.0), 1.0, 5.0);
    d.speakerAColorHex = parseHexColor(json::optionalString(o, QStringLiteral("speakerAColorHex")),
                                       QStringLiteral("#00D9FF"));
    d.speakerBColorHex = parseHexColor(json::optionalString(o, QStringLiteral("speakerBColorHex")),
                                       QStringLiteral("#FF738C"));
    d.sceneAwareEnabled =
        json::optionalBool(o, QStringLiteral("sceneAwareEnabled")).value_or(false);
    // An absent list leaves the segments empty, whereas a single bad entry fails the whole read;
    // segments are not skipped one by one.
    if (!json::isAbsent(o, QStringLiteral("timelineSegments"))) {
        for (const auto& v : json::requireArray(o, QStringLiteral("timelineSegments"))) {
            if (!v.isObject()) throw json::DecodeError(QStringLiteral("timelineSegments"));
            d.timelineSegments.push_back(ReframeTimelineSegment::fromJson(v.toObject()));
        }
    }
    d.easeDuration = clampNumber(
        json::optionalNumber(o, QStringLiteral("easeDuration")).value_or(0.25), 0.2, 0.35);
    // A layoutMode that is present decides alone. An unknown text throws even if the flag could
    // have supplied an answer.
    if (const auto layout = json::optionalString(o, QStringLiteral("layoutMode"))) {
        const auto mode = fromRawValue<ReframeLayoutMode>(*layout);
        if (!mode) throw json::DecodeError(QStringLiteral("layoutMode"));
        d.layoutMode = *mode;
    } else {
        const bool dual =
            json::optionalBool(o, QStringLiteral("isDualSpeakerMode")).value_or(false);
        d.layoutMode = dual ? ReframeLayoutMode::stackedInterview : ReframeLayoutMode::single;
    }
    return d;
}

// Never lets a DecodeError out. Absent text, text that is no JSON object, and an object of neither
// accepted shape all give a default ClipReframeData.
ClipReframeData ClipReframeData::fromJSON(const std::optional<QString>& text) {
    if (!text) return {};
    const auto object = json::parseObject(text->toUtf8());
    if (!object) return {};
    try {
        return fromJsonObject(*object);
    } catch (const json::DecodeError&) {
    }
    // Reached when the full form failed. {"x":0.1,"y":0,"width":0.5,"height":1} becomes the
    // primary crop and the rest keeps its defaults. An object with a good primaryCrop but a bad
    // layoutMode has no x at the top level, so it fails here too and ends as plain defaults.
    try {
        ClipReframeData d;
        d.primaryCrop = CropRect::fromJson(*object);
        return d;
    } catch (const json::DecodeError&) {
        return {};
    }
}

// Colours are compared as text. This works for decoded data because parseHexColor brings them to
// one upper-case form.
bool ClipReframeData::operator==(const ClipReframeData& o) const {
    return primaryCrop == o.primaryCrop && layoutMode == o.layoutMode && speakerA == o.speakerA &&
           speakerB == o.speakerB && speakerAName == o.speakerAName &&
           speakerBName == o.speakerBName && speakerAZoom == o.speakerAZoom &&
           speakerBZoom == o.speakerBZoom && speakerAColorHex == o.speakerAColorHex &&
           speakerBColorHex == o.speakerBColorHex && sceneAwareEnabled == o.sceneAwareEnabled &&
           timelineSegments == o.timelineSegments && easeDuration == o.easeDuration;
}

// Accepts six hex digits with or without the leading # and with spaces around: " ff738c " becomes
// "#FF738C". Short forms such as "#FFF" give the fallback, which is returned as passed, without a
// check.
QString parseHexColor(const std::optional<QString>& text, const QString& fallback) {
    if (!text) return fallback;
    QString t = text->trimmed();
    if (!t.startsWith(QLatin1Char('#'))) t.prepend(QLatin1Char('#'));
    const QString digits = t.mid(1);
    if (digits.size() != 6) return fallback;
    for (const QChar c : digits) {
        // Spelled out as ASCII ranges because QChar::isDigit would also accept decimal digits of
        // other scripts.
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) return fallback;
    }
    return QLatin1Char('#') + digits.toUpper();
}

QString rawValue(ReframeLayoutMode value) {
    return rawValueIn(kLayouts, value);
}
QString rawValue(ReframeSegmentTrigger value) {
    return rawValueIn(kTriggers, value);
}
QString rawValue(ReframeTransitionStyle value) {
    return rawValueIn(kTransitions, value);
}

template <>
std::optional<ReframeLayoutMode> fromRawValue<ReframeLayoutMode>(const QString& text) {
    return caseIn(kLayouts, text);
}
template <>
std::optional<ReframeSegmentTrigger> fromRawValue<ReframeSegmentTrigger>(const QString& text) {
    return caseIn(kTriggers, text);
}
template <>
std::optional<ReframeTransitionStyle> fromRawValue<ReframeTransitionStyle>(const QString& text) {
    return caseIn(kTransitions, text);
}

// Kept apart from kLayouts, so a new layout has to be added to both.
const std::vector<ReframeLayoutMode>& allReframeLayoutModes() {
    static const std::vector<ReframeLayoutMode> all{ReframeLayoutMode::single,
                                                    ReframeLayoutMode::sideBySide,
                                                    ReframeLayoutMode::stackedInterview};
    return all;
}

size_t qHash(const CropRect& r, size_t seed) {
    size_t h = coding::hashDouble(r.x, seed);
    h = coding::hashDouble(r.y, h);
    h = coding::hashDouble(r.width, h);
    return coding::hashDouble(r.height, h);
}

// Calls without :: reach the CropRect overload of this namespace; those with :: reach Qt's own for
// built-in and Qt types.
size_t qHash(const ReframeTimelineSegment& s, size_t seed) {
    size_t h = coding::combine(seed, ::qHash(s.id));
    h = coding::hashDouble(s.startTime, h);
    h = coding::hashDouble(s.endTime, h);
    h = qHash(s.crop, h);
    h = qHash(s.autoCrop, h);
    h = coding::combine(h, s.isLocked ? 1 : 0);
    h = coding::combine(h, ::qHash(rawValue(s.trigger)));
    return coding::combine(h, ::qHash(rawValue(s.enterTransition)));
}

// Covers the same fields as operator==, so equal values hash equal; extend both together.
size_t qHash(const ClipReframeData& d, size_t seed) {
    size_t h = qHash(d.primaryCrop, seed);
    h = coding::combine(h, ::qHash(rawValue(d.layoutMode)));
    h = qHash(d.speakerA, h);
    h = qHash(d.speakerB, h);
    h = coding::combine(h, ::qHash(d.speakerAName));
    h = coding::combine(h, ::qHash(d.speakerBName));
    h = coding::hashDouble(d.speakerAZoom, h);
    h = coding::hashDouble(d.speakerBZoom, h);
    h = coding::combine(h, ::qHash(d.speakerAColorHex));
    h = coding::combine(h, ::qHash(d.speakerBColorHex));
    h = coding::combine(h, d.sceneAwareEnabled ? 1 : 0);
    // The length goes in first, then the segments in list order, since operator== is sensitive to
    // order as well.
    h = coding::combine(h, d.timelineSegments.size());
    for (const auto& s : d.timelineSegments) h = qHash(s, h);
    return coding::hashDouble(d.easeDuration, h);
}

size_t qHash(ReframeLayoutMode value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}

}  // namespace vantorel::core
