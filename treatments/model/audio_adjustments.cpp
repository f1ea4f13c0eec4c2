#include "treatments/model/audio_adjustments.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

namespace {

struct NumberField {
    const char* key;
    double AudioAdjustments::*member;
};

struct BoolField {
    const char* key;
    bool AudioAdjustments::*member;
};

constexpr NumberField kNumbers[] = {
    {"volume", &AudioAdjustments::volume},
    {"gainDb", &AudioAdjustments::gainDb},
    {"voiceOverVolume", &AudioAdjustments::voiceOverVolume},
    {"voiceOverGainDb", &AudioAdjustments::voiceOverGainDb},
    {"duckAmount", &AudioAdjustments::duckAmount},
};

constexpr BoolField kBools[] = {
    {"isMuted", &AudioAdjustments::isMuted},
    {"duckOriginalWhenVoiceOver", &AudioAdjustments::duckOriginalWhenVoiceOver},
};

double linear(double level, double gainDb) {
    return std::max(level, 0.0) * std::pow(10.0, gainDb / 20.0);
}

}  // namespace

QJsonObject AudioAdjustments::toJson() const {
    QJsonObject object;
    for (const NumberField& field : kNumbers) object.insert(field.key, this->*field.member);
    for (const BoolField& field : kBools) object.insert(field.key, this->*field.member);
    return object;
}

std::optional<QString> AudioAdjustments::toJSONText() const {
    for (const NumberField& field : kNumbers) {
        if (!std::isfinite(this->*field.member)) return std::nullopt;
    }
    return core::json::toText(toJson());
}

AudioAdjustments AudioAdjustments::fromJSON(const std::optional<QString>& text) {
    if (!text) return {};
    const auto object = core::json::parseObject(*text);
    if (!object) return {};
    AudioAdjustments value;
    for (const NumberField& field : kNumbers) {
        const QJsonValue v = object->value(field.key);
        if (!v.isDouble()) return {};
        value.*field.member = v.toDouble();
    }
    for (const BoolField& field : kBools) {
        const QJsonValue v = object->value(field.key);
        if (!v.isBool()) return {};
        value.*field.member = v.toBool();
    }
    return value;
}

double AudioAdjustments::effectiveSourceGain() const {
    return isMuted ? 0.0 : linear(volume, gainDb);
}

double AudioAdjustments::effectiveVoiceOverGain() const {
    return linear(voiceOverVolume, voiceOverGainDb);
}

double AudioAdjustments::duckedSourceGain() const {
    const double source = effectiveSourceGain();
    if (!duckOriginalWhenVoiceOver) return source;
    return source * std::clamp(1.0 - duckAmount, 0.0, 1.0);
}

}  // namespace vantorel::treatments
