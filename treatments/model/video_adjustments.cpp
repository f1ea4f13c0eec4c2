/*
 * Turns a clip's colour grade into stored JSON and back, and into ffmpeg filter text. One table of
 * keys and member pointers drives toJson, fromJSON and toJSONText, so the three agree on the
 * fields. ffmpegFilters computes amounts scaled by mix, drops those near neutral, and takes the
 * midtone part from midtoneBalance; num writes the numbers for both filters.
 */
#include "treatments/model/video_adjustments.h"

#include "core/json.h"
#include "core/number_format.h"

#include <cmath>

namespace vantorel::treatments {

namespace {

struct Field {
    const char* key;
    double VideoAdjustments::*member;
};

// A number added to the struct but not here would count in comparisons yet be lost on saving.
constexpr Field kFields[] = {
    {"exposure", &VideoAdjustments::exposure},
    {"contrast", &VideoAdjustments::contrast},
    {"brightness", &VideoAdjustments::brightness},
    {"highlights", &VideoAdjustments::highlights},
    {"blackPoint", &VideoAdjustments::blackPoint},
    {"shadows", &VideoAdjustments::shadows},
    {"saturation", &VideoAdjustments::saturation},
    {"highlightsWarmth", &VideoAdjustments::highlightsWarmth},
    {"highlightsTint", &VideoAdjustments::highlightsTint},
    {"midtonesWarmth", &VideoAdjustments::midtonesWarmth},
    {"midtonesTint", &VideoAdjustments::midtonesTint},
    {"shadowsWarmth", &VideoAdjustments::shadowsWarmth},
    {"shadowsTint", &VideoAdjustments::shadowsTint},
    {"mix", &VideoAdjustments::mix},
};

// "%.3f" as C writes it, whatever the locale: a negative value, negative
// zero and values that round to zero included, keeps its "-".
QString num(double value) {
    QString text = core::fixed(value, 3);
    // signbit also sees −0.0, which value < 0 would miss, and the prefix check avoids a second
    // sign. −0.0004 comes out as -0.000.
    if (std::signbit(value) && !text.startsWith('-')) text.prepend('-');
    return text;
}

}  // namespace

QJsonObject VideoAdjustments::toJson() const {
    QJsonObject object;
    for (const Field& field : kFields) object.insert(field.key, this->*field.member);
    return object;
}

VideoAdjustments VideoAdjustments::fromJSON(const std::optional<QString>& text) {
    if (!text) return {};
    const auto object = core::json::parseObject(*text);
    if (!object) return {};
    VideoAdjustments value;
    for (const Field& field : kFields) {
        const QJsonValue v = object->value(field.key);
        // One bad key returns a fresh default, so values already read are dropped and no half-read
        // grade gets out. Whole numbers pass, since a QJsonValue number counts as a double.
        if (!v.isDouble()) return {};
        value.*field.member = v.toDouble();
    }
    return value;
}

std::optional<QString> VideoAdjustments::toJSONText() const {
    for (const Field& field : kFields) {
        if (!std::isfinite(this->*field.member)) return std::nullopt;
    }
    return core::json::toText(toJson());
}

namespace {

// Each channel of the midtones moves by at most this much per 100 units.
constexpr double kBalanceScale = 0.3;
constexpr double kThreshold = 0.01;

QString balanceText(const char* range, const VideoAdjustments::ToneBalance& b) {
    return QStringLiteral("r%1=%2:g%1=%3:b%1=%4")
        .arg(QLatin1String(range), num(b.r), num(b.g), num(b.b));
}

}  // namespace

VideoAdjustments::ToneBalance VideoAdjustments::midtoneBalance() const {
    const double w = mix * (midtonesWarmth / 100);
    const double t = mix * (midtonesTint / 100);
    ToneBalance out;
    // The limit applies before the 0.3 scaling. Warmth 50 at full mix gives w = 0.5, which is
    // active, then r = 0.15 and b = 0.
    out.active = std::abs(w) > kThreshold || std::abs(t) > kThreshold;
    out.r = w > 0 ? w * kBalanceScale : 0.0;
    out.g = t * -kBalanceScale;  // an unset tint writes "-0.000"
    out.b = w < 0 ? w * -kBalanceScale : 0.0;
    return out;
}

QStringList VideoAdjustments::ffmpegFilters() const {
    if (isDefault()) return {};
    const double m = mix;
    const double c = 1 + m * contrast / 100;
    // Brightness is an offset around 0 while the other three are factors around 1, so its
    // threshold test below subtracts nothing.
    const double b = brightness / 100 * m;
    const double s = 1 + m * saturation / 100;
    const double p = 1 - m * exposure / 200;

    QStringList parts;
    if (std::abs(c - 1) > kThreshold) parts << "contrast=" + num(c);
    if (std::abs(b) > kThreshold) parts << "brightness=" + num(b);
    if (std::abs(s - 1) > kThreshold) parts << "saturation=" + num(s);
    // p falls as exposure rises, and the filter gets its inverse: exposure 50 at full mix gives p
    // = 0.75 and gamma 1.333.
    if (std::abs(p - 1) > kThreshold) parts << "gamma=" + num(1 / p);

    QStringList filters;
    if (!parts.isEmpty()) filters << "eq=" + parts.join(':');

    if (const auto mid = midtoneBalance(); mid.active)
        filters << "colorbalance=" + balanceText("m", mid);
    return filters;
}

}  // namespace vantorel::treatments
