#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantorel::treatments {

// A clip's audio mix: its own soundtrack's level, gain and mute, the recorded
// voice-over's level and gain, and how far the soundtrack is lowered under a
// voice-over. Stored as JSON in Clip.audioAdjustmentsJSON. The value clamps
// nothing; the derived gains treat a negative level as 0 and clamp the duck
// factor, so stored values outside the panel's ranges stay harmless.
struct AudioAdjustments {
    double volume = 1.0;
    double gainDb = 0.0;
    bool isMuted = false;
    double voiceOverVolume = 1.0;
    double voiceOverGainDb = 0.0;
    bool duckOriginalWhenVoiceOver = true;
    double duckAmount = 0.85;

    // Numeric: 0 equals −0, a NaN field makes two values unequal.
    bool operator==(const AudioAdjustments&) const = default;
    bool isDefault() const { return *this == AudioAdjustments{}; }

    // All seven keys.
    QJsonObject toJson() const;
    // The stored text; nullopt when a field is not finite.
    std::optional<QString> toJSONText() const;
    // The whole default when the text is absent, not JSON, or any key is
    // missing or of the wrong type (a string, null, an object).
    static AudioAdjustments fromJSON(const std::optional<QString>& text);

    // Linear gain of the soundtrack: 0 when muted, else max(volume, 0) ×
    // 10^(gainDb / 20).
    double effectiveSourceGain() const;
    // Linear gain of the voice-over; the mute switch does not touch it.
    double effectiveVoiceOverGain() const;
    // The soundtrack's gain under a voice-over: lowered by clamp(1 −
    // duckAmount, 0, 1) while ducking is on.
    double duckedSourceGain() const;
};

}  // namespace vantorel::treatments
