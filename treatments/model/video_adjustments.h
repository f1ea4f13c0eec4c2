#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantorel::treatments {

// A clip's colour grade: fourteen numbers, neutral at the defaults. Stored as
// JSON in Clip.colorAdjustmentsJSON.
struct VideoAdjustments {
    double exposure = 0;
    double contrast = 0;
    double brightness = 0;
    double highlights = 0;
    double blackPoint = 0;
    double shadows = 0;
    double saturation = 0;
    double highlightsWarmth = 0;
    double highlightsTint = 0;
    double midtonesWarmth = 0;
    double midtonesTint = 0;
    double shadowsWarmth = 0;
    double shadowsTint = 0;
    double mix = 1;

    bool operator==(const VideoAdjustments&) const = default;
    bool isDefault() const { return *this == VideoAdjustments{}; }

    // All fourteen keys.
    QJsonObject toJson() const;
    // The stored text; nullopt when a field is not finite (JSON has no such
    // numbers), which the caller stores as no text.
    std::optional<QString> toJSONText() const;
    // The whole default when the text is absent, not JSON, or any key is
    // missing or not a number.
    static VideoAdjustments fromJSON(const std::optional<QString>& text);

    // ffmpeg filters rendering the grade, each only when it changes something
    // (empty for a neutral grade), in this order:
    //  - "eq=..."           contrast, brightness, saturation, exposure (gamma);
    //  - "colorbalance=..." midtone warmth and tint (rm/gm/bm).
    // Highlights, shadows, the black point and the warmth and tint of
    // highlights and shadows are stored and edited but rendered by nothing.
    QStringList ffmpegFilters() const;

    // The colorbalance amounts of the midtones, per channel, as written into
    // the filter: warmth (red up or blue up) and tint (green down for positive
    // values), scaled by mix.
    struct ToneBalance {
        double r = 0, g = 0, b = 0;
        bool active = false;  // warmth or tint beyond 0.01 before scaling by 0.3
    };
    ToneBalance midtoneBalance() const;
};

}  // namespace vantorel::treatments
