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
    // The whole default when the text is absent, not JSON, or any key is
    // missing or not a number.
    static VideoAdjustments fromJSON(const std::optional<QString>& text);

    // ffmpeg filters rendering the grade: "eq=..." then "colorbalance=...",
    // each only when it changes something; empty for a neutral grade.
    QStringList ffmpegFilters() const;
};

}  // namespace vantorel::treatments
