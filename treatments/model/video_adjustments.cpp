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

QString num(double value) {
    return core::fixed(value, 3);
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

QStringList VideoAdjustments::ffmpegFilters() const {
    if (isDefault()) return {};
    const double m = mix;
    const double c = 1 + m * contrast / 100;
    const double b = brightness / 100 * m;
    const double s = 1 + m * saturation / 100;
    const double p = 1 - m * exposure / 200;

    QStringList parts;
    if (std::abs(c - 1) > 0.01) parts << "contrast=" + num(c);
    if (std::abs(b) > 0.01) parts << "brightness=" + num(b);
    if (std::abs(s - 1) > 0.01) parts << "saturation=" + num(s);
    if (std::abs(p - 1) > 0.01) parts << "gamma=" + num(1 / p);

    QStringList filters;
    if (!parts.isEmpty()) filters << "eq=" + parts.join(':');
    const double w = m * (midtonesWarmth / 100);
    const double t = m * (midtonesTint / 100);
    if (std::abs(w) > 0.01 || std::abs(t) > 0.01) {
        filters << QStringLiteral("colorbalance=rm=%1:gm=%2:bm=%3")
                       .arg(num(w > 0 ? w * 0.3 : 0.0), num(t * -0.3), num(w < 0 ? w * -0.3 : 0.0));
    }
    return filters;
}

}  // namespace vantorel::treatments
