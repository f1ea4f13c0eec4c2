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

// Each channel of a tone range moves by at most this much per 100 units.
constexpr double kBalanceScale = 0.3;
// The black point moves the black end by at most this fraction per 100 units.
constexpr double kBlackScale = 0.2;
constexpr double kThreshold = 0.01;

VideoAdjustments::ToneBalance balance(double mix, double level, double warmth, double tint) {
    const double l = mix * (level / 100);
    const double w = mix * (warmth / 100);
    const double t = mix * (tint / 100);
    VideoAdjustments::ToneBalance out;
    out.active = std::abs(l) > kThreshold || std::abs(w) > kThreshold || std::abs(t) > kThreshold;
    // Green starts from −0.3 t alone, so an unset tint writes "-0.000" as the
    // midtone filter always has; the level is added only when there is one.
    out.r = w > 0 ? w * kBalanceScale : 0.0;
    out.g = t * -kBalanceScale;
    out.b = w < 0 ? w * -kBalanceScale : 0.0;
    if (l != 0) {
        out.r += l * kBalanceScale;
        out.g += l * kBalanceScale;
        out.b += l * kBalanceScale;
    }
    return out;
}

QString balanceText(const char* range, const VideoAdjustments::ToneBalance& b) {
    return QStringLiteral("r%1=%2:g%1=%3:b%1=%4")
        .arg(QLatin1String(range), num(b.r), num(b.g), num(b.b));
}

}  // namespace

VideoAdjustments::ToneBalance VideoAdjustments::shadowBalance() const {
    return balance(mix, shadows, shadowsWarmth, shadowsTint);
}

VideoAdjustments::ToneBalance VideoAdjustments::midtoneBalance() const {
    // Midtones have no level of their own: exposure and brightness move them.
    return balance(mix, 0.0, midtonesWarmth, midtonesTint);
}

VideoAdjustments::ToneBalance VideoAdjustments::highlightBalance() const {
    return balance(mix, highlights, highlightsWarmth, highlightsTint);
}

VideoAdjustments::BlackLevels VideoAdjustments::blackLevels() const {
    const double k = mix * (blackPoint / 100);
    BlackLevels out;
    out.active = std::abs(k) > kThreshold;
    if (k > 0) out.outputBlack = k * kBlackScale;
    if (k < 0) out.inputBlack = -k * kBlackScale;
    return out;
}

QStringList VideoAdjustments::ffmpegFilters() const {
    if (isDefault()) return {};
    const double m = mix;
    const double c = 1 + m * contrast / 100;
    const double b = brightness / 100 * m;
    const double s = 1 + m * saturation / 100;
    const double p = 1 - m * exposure / 200;

    QStringList parts;
    if (std::abs(c - 1) > kThreshold) parts << "contrast=" + num(c);
    if (std::abs(b) > kThreshold) parts << "brightness=" + num(b);
    if (std::abs(s - 1) > kThreshold) parts << "saturation=" + num(s);
    if (std::abs(p - 1) > kThreshold) parts << "gamma=" + num(1 / p);

    QStringList filters;
    if (!parts.isEmpty()) filters << "eq=" + parts.join(':');

    QStringList balances;
    if (const auto mid = midtoneBalance(); mid.active) balances << balanceText("m", mid);
    if (const auto low = shadowBalance(); low.active) balances << balanceText("s", low);
    if (const auto high = highlightBalance(); high.active) balances << balanceText("h", high);
    if (!balances.isEmpty()) filters << "colorbalance=" + balances.join(':');

    if (const auto black = blackLevels(); black.active) {
        // ffmpeg 5.1's colorlevels corrupts memory on packed 24-bit RGB (a
        // PNG or RGB source negotiates it), so the stage names its planar
        // input itself.
        filters << (black.outputBlack > 0
                        ? QStringLiteral("format=gbrp,colorlevels=romin=%1:gomin=%1:bomin=%1")
                              .arg(num(black.outputBlack))
                        : QStringLiteral("format=gbrp,colorlevels=rimin=%1:gimin=%1:bimin=%1")
                              .arg(num(black.inputBlack)));
    }
    return filters;
}

}  // namespace vantorel::treatments
