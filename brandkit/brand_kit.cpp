/*
 * Turns a brand kit into JSON and back, and supplies its defaults and display texts. Reading sorts
 * keys into two kinds: required ones, which throw when absent, and optional ones, which fall back
 * when absent or null but still throw on a wrong value. Enums travel as text through paired
 * functions that must agree on the spelling. Dates travel as seconds counted from 2001 and pass
 * through whole milliseconds in both directions.
 */
#include "brandkit/brand_kit.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace vantorel::brandkit {

namespace coding = core::coding;
namespace json = core::json;
using core::json::DecodeError;

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr qint64 kReferenceDateOffsetSeconds = 978307200;

// QJsonObject::value gives Undefined for a missing key, which differs from a stored null. Both
// count as absent here, so {"customFonts": null} reads like {}.
bool isAbsent(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isUndefined() || v.isNull();
}

// The value must first be a string and then match a case of E. An unknown text throws under the
// key's name instead of falling back.
template <typename E>
E requireRaw(const QJsonObject& o, const QString& key) {
    const auto value = core::fromRawValue<E>(json::requireString(o, key));
    if (!value) throw DecodeError(key);
    return *value;
}

// Only an absent or null key yields the fallback. A stored "autoTransition" of "spin" throws, so
// an unknown case fails the kit rather than silently becoming dissolve.
template <typename E>
E optionalRaw(const QJsonObject& o, const QString& key, E fallback) {
    if (isAbsent(o, key)) return fallback;
    return requireRaw<E>(o, key);
}

// Throws for a missing key too, since an undefined value is not an object. Callers therefore test
// isAbsent first and come here only when the key is present.
QJsonObject optionalObject(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject()) throw DecodeError(key);
    return v.toObject();
}

QDateTime optionalReferenceDate(const QJsonObject& o, const QString& key,
                                const QDateTime& fallback) {
    const auto seconds = json::optionalNumber(o, key);
    if (!seconds) return fallback;
    // llround has no meaningful result for NaN or infinity, so both are stopped before the
    // conversion.
    if (!std::isfinite(*seconds)) throw DecodeError(key);
    return dateFromReferenceSeconds(*seconds);
}

}  // namespace

// Subtracts in 64-bit milliseconds and divides last, which keeps the fraction. 2001-01-01
// 00:00:01.500 UTC is 978307201500 ms since 1970; less 978307200000 that leaves 1500, so the
// result is 1.5. Earlier dates come out negative.
double referenceDateSeconds(const QDateTime& date) {
    const qint64 ms = date.toMSecsSinceEpoch() - kReferenceDateOffsetSeconds * 1000;
    return static_cast<double>(ms) / 1000.0;
}

// Inverse of referenceDateSeconds: 1.5 becomes 1500 ms, then 978307201500 ms since 1970. Rounding
// matters because a product that lands just below a whole number would lose a millisecond if it
// were truncated. The argument must be finite.
QDateTime dateFromReferenceSeconds(double seconds) {
    // Whole milliseconds, so a date written by this code reads back equal.
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms + kReferenceDateOffsetSeconds * 1000, Qt::UTC);
}

// There is no default branch, so compilers that warn about unhandled enumerators point here when a
// case is added. The final return serves only values outside the enumerators.
QString rawValue(BrandAutoTransition value) {
    switch (value) {
        case BrandAutoTransition::fade:
            return QStringLiteral("fade");
        case BrandAutoTransition::dissolve:
            return QStringLiteral("dissolve");
        case BrandAutoTransition::wipe:
            return QStringLiteral("wipe");
        case BrandAutoTransition::zoom:
            return QStringLiteral("zoom");
        case BrandAutoTransition::slide:
            return QStringLiteral("slide");
        case BrandAutoTransition::flash:
            return QStringLiteral("flash");
    }
    return {};
}

// Built on the first call and shared afterwards. fromRawValue searches this list, so a new case
// has to be added here as well as in rawValue, or its stored text will not load.
const std::vector<BrandAutoTransition>& allBrandAutoTransitions() {
    static const std::vector<BrandAutoTransition> all = {
        BrandAutoTransition::fade, BrandAutoTransition::dissolve, BrandAutoTransition::wipe,
        BrandAutoTransition::zoom, BrandAutoTransition::slide,    BrandAutoTransition::flash};
    return all;
}

// These texts are the stored form. Changing one makes kits already saved with it fail to load,
// because aspectRatioFromText would no longer find a match.
QString aspectRatioText(exporting::ExportAspectRatio value) {
    using exporting::ExportAspectRatio;
    switch (value) {
        case ExportAspectRatio::source:
            return QStringLiteral("Source");
        case ExportAspectRatio::portrait:
            return QStringLiteral("9:16");
        case ExportAspectRatio::portrait45:
            return QStringLiteral("4:5");
        case ExportAspectRatio::square:
            return QStringLiteral("1:1");
        case ExportAspectRatio::classic43:
            return QStringLiteral("4:3");
        case ExportAspectRatio::landscape:
            return QStringLiteral("16:9");
    }
    return {};
}

// Inverts aspectRatioText by comparing its output for each listed ratio, so the spellings live in
// one place. "4:5" misses source and portrait, then returns portrait45. The match is exact:
// "source" in lower case gives nullopt. A new ratio must join this list too.
std::optional<exporting::ExportAspectRatio> aspectRatioFromText(const QString& text) {
    using exporting::ExportAspectRatio;
    for (auto value :
         {ExportAspectRatio::source, ExportAspectRatio::portrait, ExportAspectRatio::portrait45,
          ExportAspectRatio::square, ExportAspectRatio::classic43, ExportAspectRatio::landscape}) {
        if (aspectRatioText(value) == text) return value;
    }
    return std::nullopt;
}

// A local static is built on first use, so the member initializer of id can call this even while
// globals are still being constructed.
const QUuid& BrandKit::defaultKitID() {
    static const QUuid id =
        QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    return id;
}

captions::CaptionStyle BrandKit::defaultLookBase() {
    auto style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    style.size = captions::CaptionSize::large;
    return style;
}

BrandKit BrandKit::makeDefault() {
    BrandKit kit;
    kit.createdAt = QDateTime::currentDateTimeUtc();
    // Copied rather than read from the clock again, so a fresh kit has two equal dates.
    kit.updatedAt = kit.createdAt;
    // The style is made from the kit it is called on, so any kit field that should shape it must
    // be set before this line.
    kit.defaultCaptionStyle = kit.makeCaptionStyle(defaultLookBase());
    return kit;
}

// Keys and value forms here must stay in step with fromJson. Enums are written as text, so
// reordering their enumerators does not alter stored kits.
QJsonObject BrandKit::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("clientName"), clientName);
    o.insert(QStringLiteral("createdAt"), referenceDateSeconds(createdAt));
    o.insert(QStringLiteral("updatedAt"), referenceDateSeconds(updatedAt));
    // An unset path leaves no key, and optionalString reads that back as unset.
    json::put(o, QStringLiteral("logoPath"), logoPath);
    o.insert(QStringLiteral("primaryColorHex"), primaryColorHex);
    o.insert(QStringLiteral("secondaryColorHex"), secondaryColorHex);
    o.insert(QStringLiteral("defaultFont"), captions::rawValue(defaultFont));
    o.insert(QStringLiteral("defaultCaptionStyle"), defaultCaptionStyle.toJson());
    o.insert(QStringLiteral("watermarkPosition"), rawValue(watermarkPosition));
    o.insert(QStringLiteral("watermarkOpacity"), watermarkOpacity);
    o.insert(QStringLiteral("watermarkSize"), rawValue(watermarkSize));
    o.insert(QStringLiteral("logoOffsetX"), logoOffsetX);
    o.insert(QStringLiteral("logoOffsetY"), logoOffsetY);
    o.insert(QStringLiteral("logoSizeFraction"), logoSizeFraction);
    o.insert(QStringLiteral("useCustomPosition"), useCustomPosition);
    o.insert(QStringLiteral("isEnabled"), isEnabled);
    o.insert(QStringLiteral("applyToAllNewClips"), applyToAllNewClips);
    // The array is written even when there are no fonts; an empty array and an absent key both
    // read back as an empty list.
    QJsonArray fonts;
    for (const auto& font : customFonts) fonts.append(font.toJson());
    o.insert(QStringLiteral("customFonts"), fonts);
    o.insert(QStringLiteral("defaultBorderStyle"), defaultBorderStyle.toJson());
    o.insert(QStringLiteral("aspectRatio"), aspectRatioText(aspectRatio));
    o.insert(QStringLiteral("autoHeadlineEnabled"), autoHeadlineEnabled);
    o.insert(QStringLiteral("headlineStyle"), headlineStyle.toJson());
    json::put(o, QStringLiteral("ctaPath"), ctaPath);
    o.insert(QStringLiteral("ctaEnabled"), ctaEnabled);
    o.insert(QStringLiteral("ctaOffsetX"), ctaOffsetX);
    o.insert(QStringLiteral("ctaOffsetY"), ctaOffsetY);
    o.insert(QStringLiteral("ctaSizeFraction"), ctaSizeFraction);
    o.insert(QStringLiteral("ctaOpacity"), ctaOpacity);
    json::put(o, QStringLiteral("introVideoPath"), introVideoPath);
    json::put(o, QStringLiteral("outroVideoPath"), outroVideoPath);
    o.insert(QStringLiteral("introEnabled"), introEnabled);
    o.insert(QStringLiteral("outroEnabled"), outroEnabled);
    o.insert(QStringLiteral("aiEmojisEnabled"), aiEmojisEnabled);
    o.insert(QStringLiteral("keywordHighlighterEnabled"), keywordHighlighterEnabled);
    o.insert(QStringLiteral("keywordHighlightColorHex"), keywordHighlightColorHex);
    o.insert(QStringLiteral("autoTransitionEnabled"), autoTransitionEnabled);
    o.insert(QStringLiteral("autoTransition"), rawValue(autoTransition));
    return o;
}

BrandKit BrandKit::fromJson(const QJsonObject& o) {
    // Taken once, so a kit stored without dates gets the same instant for both.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Holds the header's initializers and serves as a source of fallbacks. Changing such a default
    // therefore also changes how older documents without the key are read.
    const BrandKit d;
    BrandKit k;

    // A malformed id throws, so it cannot be confused with a missing one, which takes the shared
    // default identifier.
    if (const auto text = json::optionalString(o, QStringLiteral("id"))) {
        const auto parsed = coding::parseUuid(*text);
        if (!parsed) throw DecodeError(QStringLiteral("id"));
        k.id = *parsed;
    } else {
        k.id = defaultKitID();
    }
    k.name = json::optionalString(o, QStringLiteral("name")).value_or(d.name);
    k.clientName = json::optionalString(o, QStringLiteral("clientName")).value_or(QString());
    k.createdAt = optionalReferenceDate(o, QStringLiteral("createdAt"), now);
    k.updatedAt = optionalReferenceDate(o, QStringLiteral("updatedAt"), now);
    k.logoPath = json::optionalString(o, QStringLiteral("logoPath"));

    // The fields from here to isEnabled have no fallback: their initializers in the header do not
    // help a document that lacks them.
    k.primaryColorHex = json::requireString(o, QStringLiteral("primaryColorHex"));
    k.secondaryColorHex = json::requireString(o, QStringLiteral("secondaryColorHex"));
    k.defaultFont = requireRaw<captions::CaptionFont>(o, QStringLiteral("defaultFont"));
    k.defaultCaptionStyle = captions::CaptionStyle::fromJson(
        core::json::requireObject(o, QStringLiteral("defaultCaptionStyle")));
    k.watermarkPosition = requireRaw<WatermarkPosition>(o, QStringLiteral("watermarkPosition"));
    k.watermarkOpacity = json::requireNumber(o, QStringLiteral("watermarkOpacity"));
    k.watermarkSize = requireRaw<WatermarkSize>(o, QStringLiteral("watermarkSize"));
    k.logoOffsetX = json::requireNumber(o, QStringLiteral("logoOffsetX"));
    k.logoOffsetY = json::requireNumber(o, QStringLiteral("logoOffsetY"));
    k.logoSizeFraction = json::requireNumber(o, QStringLiteral("logoSizeFraction"));
    k.useCustomPosition = json::requireBool(o, QStringLiteral("useCustomPosition"));
    k.isEnabled = json::requireBool(o, QStringLiteral("isEnabled"));

    k.applyToAllNewClips =
        json::optionalBool(o, QStringLiteral("applyToAllNewClips")).value_or(false);
    // Fonts keep their stored order, which matters where the first marked one is chosen. One
    // element that is not an object fails the whole kit.
    if (!isAbsent(o, QStringLiteral("customFonts"))) {
        const QJsonArray fonts = core::json::requireArray(o, QStringLiteral("customFonts"));
        for (const QJsonValue& value : fonts) {
            if (!value.isObject()) throw DecodeError(QStringLiteral("customFonts"));
            k.customFonts.push_back(BrandCustomFont::fromJson(value.toObject()));
        }
    }
    // When the key is absent, the border style that k was constructed with stays in place.
    if (!isAbsent(o, QStringLiteral("defaultBorderStyle"))) {
        k.defaultBorderStyle = captions::ClipBorderStyle::fromJson(
            optionalObject(o, QStringLiteral("defaultBorderStyle")));
    }
    // An absent ratio leaves portrait from the initializer, while a text outside the six known
    // ones throws.
    if (const auto text = json::optionalString(o, QStringLiteral("aspectRatio"))) {
        const auto aspect = aspectRatioFromText(*text);
        if (!aspect) throw DecodeError(QStringLiteral("aspectRatio"));
        k.aspectRatio = *aspect;
    }
    k.autoHeadlineEnabled =
        json::optionalBool(o, QStringLiteral("autoHeadlineEnabled")).value_or(false);
    if (!isAbsent(o, QStringLiteral("headlineStyle"))) {
        k.headlineStyle =
            BrandHeadlineStyle::fromJson(optionalObject(o, QStringLiteral("headlineStyle")));
    }
    k.ctaPath = json::optionalString(o, QStringLiteral("ctaPath"));
    k.ctaEnabled = json::optionalBool(o, QStringLiteral("ctaEnabled")).value_or(d.ctaEnabled);
    k.ctaOffsetX = json::optionalNumber(o, QStringLiteral("ctaOffsetX")).value_or(d.ctaOffsetX);
    k.ctaOffsetY = json::optionalNumber(o, QStringLiteral("ctaOffsetY")).value_or(d.ctaOffsetY);
    k.ctaSizeFraction =
        json::optionalNumber(o, QStringLiteral("ctaSizeFraction")).value_or(d.ctaSizeFraction);
    k.ctaOpacity = json::optionalNumber(o, QStringLiteral("ctaOpacity")).value_or(d.ctaOpacity);
    k.introVideoPath = json::optionalString(o, QStringLiteral("introVideoPath"));
    k.outroVideoPath = json::optionalString(o, QStringLiteral("outroVideoPath"));
    k.introEnabled = json::optionalBool(o, QStringLiteral("introEnabled")).value_or(d.introEnabled);
    k.outroEnabled = json::optionalBool(o, QStringLiteral("outroEnabled")).value_or(d.outroEnabled);
    // The fallback is written out here instead of coming from d, as for the other switches that
    // default to false. A new initializer in the header needs the same change here.
    k.aiEmojisEnabled = json::optionalBool(o, QStringLiteral("aiEmojisEnabled")).value_or(false);
    k.keywordHighlighterEnabled =
        json::optionalBool(o, QStringLiteral("keywordHighlighterEnabled")).value_or(false);
    k.keywordHighlightColorHex = json::optionalString(o, QStringLiteral("keywordHighlightColorHex"))
                                     .value_or(d.keywordHighlightColorHex);
    k.autoTransitionEnabled =
        json::optionalBool(o, QStringLiteral("autoTransitionEnabled")).value_or(false);
    k.autoTransition = optionalRaw<BrandAutoTransition>(o, QStringLiteral("autoTransition"),
                                                        BrandAutoTransition::dissolve);
    return k;
}

// Only the returned text is trimmed; the stored name keeps its spaces.
QString BrandKit::displayName() const {
    const QString shown = name.trimmed();
    return shown.isEmpty() ? QStringLiteral("Untitled Kit") : shown;
}

// A client of spaces alone counts as none. A blank name with client "Bakery" gives "Untitled Kit —
// Bakery".
QString BrandKit::label() const {
    const QString client = clientName.trimmed();
    return client.isEmpty() ? displayName() : displayName() + QStringLiteral(" \u2014 ") + client;
}

}  // namespace vantorel::brandkit

namespace vantorel::core {

// The header declares this specialization so that optionalRaw, which uses it above, does not
// instantiate the general template first.
template <>
std::optional<brandkit::BrandAutoTransition> fromRawValue<brandkit::BrandAutoTransition>(
    const QString& text) {
    return caseWithRawValue(brandkit::allBrandAutoTransitions(), text);
}

}  // namespace vantorel::core
