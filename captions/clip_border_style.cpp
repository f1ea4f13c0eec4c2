#include "captions/clip_border_style.h"

#include "captions/caption_color.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

bool absent(const QJsonObject& o, const QString& key) {
    return !o.contains(key) || o.value(key).isNull();
}

bool readBool(const QJsonObject& o, const QString& key, bool fallback) {
    if (absent(o, key)) return fallback;
    if (!o.value(key).isBool()) throw core::json::DecodeError(key);
    return o.value(key).toBool();
}

double readDouble(const QJsonObject& o, const QString& key, double fallback) {
    if (absent(o, key)) return fallback;
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) throw core::json::DecodeError(key);
    return v.toDouble();
}

QString readString(const QJsonObject& o, const QString& key, const QString& fallback) {
    if (absent(o, key)) return fallback;
    if (!o.value(key).isString()) throw core::json::DecodeError(key);
    return o.value(key).toString();
}

}  // namespace

QString rawValue(ClipBorderMode v) {
    return v == ClipBorderMode::revolving ? QStringLiteral("revolving") : QStringLiteral("static");
}

QString rawValue(RevolvingBorderPalette v) {
    return v == RevolvingBorderPalette::custom ? QStringLiteral("custom")
                                               : QStringLiteral("rainbow");
}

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
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

ClipBorderStyle ClipBorderStyle::fromJson(const QJsonObject& o) {
    ClipBorderStyle s;
    s.isEnabled = readBool(o, "isEnabled", false);
    const QString modeText = readString(o, "mode", rawValue(ClipBorderMode::static_));
    const auto mode = clipBorderModeFromRaw(modeText);
    if (!mode) throw core::json::DecodeError("mode");
    s.mode = *mode;
    // A colour that is not six hex digits never reaches the filter graph.
    s.colorHex = validHexColorOr(readString(o, "colorHex", "#FFFFFF"), "#FFFFFF");
    s.width = std::clamp(readDouble(o, "width", 24.0), 2.0, 80.0);
    s.glowEnabled = readBool(o, "glowEnabled", false);
    const QString paletteText =
        readString(o, "revolvingPalette", rawValue(RevolvingBorderPalette::rainbow));
    const auto palette = revolvingBorderPaletteFromRaw(paletteText);
    if (!palette) throw core::json::DecodeError("revolvingPalette");
    s.revolvingPalette = *palette;
    s.revolvingCycleSeconds = std::clamp(readDouble(o, "revolvingCycleSeconds", 3.0), 1.0, 8.0);
    return s;
}

std::optional<ClipBorderStyle> ClipBorderStyle::decode(const QByteArray& utf8) {
    return core::json::decodeObject<ClipBorderStyle>(utf8);
}

std::optional<ClipBorderStyle> ClipBorderStyle::decode(const QString& text) {
    return decode(text.toUtf8());
}

int ClipBorderStyle::scaledWidth(int outputHeight) const {
    const double height = outputHeight < 1 ? 1.0 : static_cast<double>(outputHeight);
    const double scaled = std::round(width * height / 1080.0);  // halves away from zero
    if (!std::isfinite(scaled) || scaled < 1.0) return 1;
    return scaled > 1.0e6 ? 1000000 : static_cast<int>(scaled);
}

QString ClipBorderStyle::ffmpegColor() const {
    const QString digits = hexColorDigits(colorHex).value_or(QStringLiteral("FFFFFF"));
    return QStringLiteral("0x") + digits.toUpper() + QStringLiteral("@1.0");
}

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
