/*
 * Turns a clip border style into stored JSON and back, and into the pixel width and colour text
 * used for rendering. Decoding starts from the default style, maps the mode and palette names
 * through the same tables that writing uses, and clamps the numbers; the text overload of decode
 * goes through the UTF-8 one, where a value that fromJson rejects ends as an empty result. The
 * rendering helpers check their input again, because the fields are public and can be set without
 * decoding.
 */
#include "captions/clip_border_style.h"

#include "captions/caption_color.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

// A stored width or cycle is a finite number; anything else is not a border style.
double finiteNumber(const QJsonObject& o, const QString& key, double fallback) {
    const double value = core::json::optionalNumber(o, key).value_or(fallback);
    // Checked before the callers clamp, because std::clamp returns NaN unchanged.
    if (!std::isfinite(value)) throw core::json::DecodeError(key);
    return value;
}

}  // namespace

// These names are the storage format: changing one makes styles already stored with it fail to
// decode.
QString rawValue(ClipBorderMode v) {
    return v == ClipBorderMode::revolving ? QStringLiteral("revolving") : QStringLiteral("static");
}

QString rawValue(RevolvingBorderPalette v) {
    return v == RevolvingBorderPalette::custom ? QStringLiteral("custom")
                                               : QStringLiteral("rainbow");
}

// Compares with rawValue for the listed modes, so a mode missing from allClipBorderModes could be
// written but not read back. The match is exact and case-sensitive.
std::optional<ClipBorderMode> clipBorderModeFromRaw(const QString& text) {
    for (auto mode : allClipBorderModes()) {
        if (rawValue(mode) == text) return mode;
    }
    return std::nullopt;
}

std::optional<RevolvingBorderPalette> revolvingBorderPaletteFromRaw(const QString& text) {
    for (auto palette : allRevolvingBorderPalettes()) {
        if (rawValue(palette) == text) return palette;
    }
    return std::nullopt;
}

const std::vector<ClipBorderMode>& allClipBorderModes() {
    static const std::vector<ClipBorderMode> v{ClipBorderMode::static_, ClipBorderMode::revolving};
    return v;
}

const std::vector<RevolvingBorderPalette>& allRevolvingBorderPalettes() {
    static const std::vector<RevolvingBorderPalette> v{RevolvingBorderPalette::rainbow,
                                                       RevolvingBorderPalette::custom};
    return v;
}

QJsonObject ClipBorderStyle::toJson() const {
    QJsonObject o;
    o["isEnabled"] = isEnabled;
    o["mode"] = rawValue(mode);
    o["colorHex"] = colorHex;
    o["width"] = width;
    o["glowEnabled"] = glowEnabled;
    o["revolvingPalette"] = rawValue(revolvingPalette);
    o["revolvingCycleSeconds"] = revolvingCycleSeconds;
    return o;
}

QString ClipBorderStyle::toJsonText() const {
    return core::json::toText(toJson());
}

ClipBorderStyle ClipBorderStyle::fromJson(const QJsonObject& o) {
    namespace json = core::json;
    // Every key may be missing (its default); a present value of the wrong type
    // makes the style undecodable.
    ClipBorderStyle s;
    s.isEnabled = json::optionalBool(o, "isEnabled").value_or(false);
    const QString modeText =
        json::optionalString(o, "mode").value_or(rawValue(ClipBorderMode::static_));
    const auto mode = clipBorderModeFromRaw(modeText);
    // Unlike a bad colour, an unknown name rejects the whole style instead of falling back to the
    // default.
    if (!mode) throw json::DecodeError("mode");
    s.mode = *mode;
    // A colour that is not six hex digits never reaches the filter graph.
    s.colorHex =
        validHexColorOr(json::optionalString(o, "colorHex").value_or("#FFFFFF"), "#FFFFFF");
    // Out-of-range numbers are pulled to the nearest limit, so 100 is read as 80, while non-finite
    // ones throw.
    s.width = std::clamp(finiteNumber(o, "width", 24.0), 2.0, 80.0);
    s.glowEnabled = json::optionalBool(o, "glowEnabled").value_or(false);
    const QString paletteText = json::optionalString(o, "revolvingPalette")
                                    .value_or(rawValue(RevolvingBorderPalette::rainbow));
    const auto palette = revolvingBorderPaletteFromRaw(paletteText);
    if (!palette) throw json::DecodeError("revolvingPalette");
    s.revolvingPalette = *palette;
    s.revolvingCycleSeconds = std::clamp(finiteNumber(o, "revolvingCycleSeconds", 3.0), 1.0, 8.0);
    return s;
}

std::optional<ClipBorderStyle> ClipBorderStyle::decode(const QByteArray& utf8) {
    return core::json::decodeObject<ClipBorderStyle>(utf8);
}

std::optional<ClipBorderStyle> ClipBorderStyle::decode(const QString& text) {
    return decode(text.toUtf8());
}

// Scales by output height alone: 24 at 1920 high gives 42.67, rounded to 43. Heights below 1 count
// as 1.
int ClipBorderStyle::scaledWidth(int outputHeight) const {
    const double height = outputHeight < 1 ? 1.0 : static_cast<double>(outputHeight);
    const double scaled = std::round(width * height / 1080.0);  // halves away from zero
    // Keeps the result between 1 and 1000000, so a thin border does not round away to nothing and
    // the cast to int cannot overflow.
    if (!std::isfinite(scaled) || scaled < 1.0) return 1;
    return scaled > 1.0e6 ? 1000000 : static_cast<int>(scaled);
}

QString ClipBorderStyle::ffmpegColor() const {
    const QString digits = hexColorDigits(colorHex).value_or(QStringLiteral("FFFFFF"));
    return QStringLiteral("0x") + digits.toUpper() + QStringLiteral("@1.0");
}

// Covers the same seven fields as operator==, so equal styles hash alike; a field added to the
// struct belongs here too.
size_t qHash(const ClipBorderStyle& s, size_t seed) {
    using core::coding::combine;
    size_t h = combine(seed, s.isEnabled ? 1U : 2U);
    h = combine(h, ::qHash(rawValue(s.mode)));
    h = combine(h, ::qHash(s.colorHex));
    h = core::coding::hashDouble(s.width, h);
    h = combine(h, s.glowEnabled ? 1U : 2U);
    h = combine(h, ::qHash(rawValue(s.revolvingPalette)));
    h = core::coding::hashDouble(s.revolvingCycleSeconds, h);
    return h;
}

}  // namespace vantorel::captions
