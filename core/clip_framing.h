#pragma once

#include "core/raw_value.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// A rectangle in normalised source-frame coordinates (0 = left/top, 1 = right/bottom).
struct CropRect {
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;

    static CropRect fullFrame() { return {0.0, 0.0, 1.0, 1.0}; }
    // Full-height band of 81/128 of the width, centred.
    static CropRect speakerDefault() { return {0.18359375, 0.0, 0.6328125, 1.0}; }

    // Zooms in around the centre, kept inside the frame; zoom ≤ 1.001 (or NaN)
    // returns the rectangle unchanged.
    CropRect zoomed(double zoom) const;

    struct PixelRect {
        qint64 x = 0;
        qint64 y = 0;
        qint64 width = 0;
        qint64 height = 0;
        bool operator==(const PixelRect&) const = default;
    };
    // Each product truncated toward zero; no clamping, no evening. Non-finite
    // products become 0.
    PixelRect pixelRect(qint64 frameWidth, qint64 frameHeight) const;

    // Keys "x", "y", "width", "height", all required.
    QJsonObject toJson() const;
    static CropRect fromJson(const QJsonObject& object);  // throws json::DecodeError

    bool operator==(const CropRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const CropRect& other) const { return !(*this == other); }
};

enum class ReframeLayoutMode { single, sideBySide, stackedInterview };

// What started a shot of the scene-aware reframe timeline.
enum class ReframeSegmentTrigger { clipStart, hardCut, faceChange, subjectMotion };
// How the crop enters a shot.
enum class ReframeTransitionStyle { hard, ease };

// One shot of the scene-aware reframe timeline, stored inside ClipReframeData.
struct ReframeTimelineSegment {
    QUuid id;
    double startTime = 0.0;
    double endTime = 0.0;
    CropRect crop;
    CropRect autoCrop;
    bool isLocked = false;
    ReframeSegmentTrigger trigger = ReframeSegmentTrigger::clipStart;
    ReframeTransitionStyle enterTransition = ReframeTransitionStyle::hard;

    // Every key required; "id" is the upper-case UUID text.
    QJsonObject toJson() const;
    static ReframeTimelineSegment fromJson(const QJsonObject& object);  // throws

    bool operator==(const ReframeTimelineSegment& other) const;
    bool operator!=(const ReframeTimelineSegment& other) const { return !(*this == other); }
};

// The whole framing of a clip, stored as JSON text in Clip::cropRectJSON.
struct ClipReframeData {
    CropRect primaryCrop = CropRect::fullFrame();
    ReframeLayoutMode layoutMode = ReframeLayoutMode::single;
    CropRect speakerA = CropRect::speakerDefault();
    CropRect speakerB = CropRect::speakerDefault();
    QString speakerAName;
    QString speakerBName;
    double speakerAZoom = 1.0;
    double speakerBZoom = 1.0;
    QString speakerAColorHex = QStringLiteral("#00D9FF");
    QString speakerBColorHex = QStringLiteral("#FF738C");
    bool sceneAwareEnabled = false;
    std::vector<ReframeTimelineSegment> timelineSegments;
    double easeDuration = 0.25;

    // All 14 keys, the last being the older "isDualSpeakerMode".
    QJsonObject toJson() const;
    QString toJsonText() const;
    // Decoding with the per-key defaults and clamps; throws json::DecodeError
    // for a missing "primaryCrop", a bad layout mode or a mistyped key.
    static ClipReframeData fromJsonObject(const QJsonObject& object);
    // Never fails: absent or unreadable text gives the default record; a bare
    // CropRect (the column's older content) becomes the primary crop.
    static ClipReframeData fromJSON(const std::optional<QString>& text);

    bool operator==(const ClipReframeData& other) const;
    bool operator!=(const ClipReframeData& other) const { return !(*this == other); }
};

// "#RRGGBB" in upper case from a colour text (with or without "#", trimmed), or
// the fallback unchanged when the text is absent or not six hex digits.
QString parseHexColor(const std::optional<QString>& text, const QString& fallback);

QString rawValue(ReframeLayoutMode value);
QString rawValue(ReframeSegmentTrigger value);
QString rawValue(ReframeTransitionStyle value);
template <>
std::optional<ReframeLayoutMode> fromRawValue<ReframeLayoutMode>(const QString& text);
template <>
std::optional<ReframeSegmentTrigger> fromRawValue<ReframeSegmentTrigger>(const QString& text);
template <>
std::optional<ReframeTransitionStyle> fromRawValue<ReframeTransitionStyle>(const QString& text);
const std::vector<ReframeLayoutMode>& allReframeLayoutModes();

size_t qHash(const CropRect& rect, size_t seed = 0);
size_t qHash(const ReframeTimelineSegment& segment, size_t seed = 0);
size_t qHash(const ClipReframeData& data, size_t seed = 0);
size_t qHash(ReframeLayoutMode value, size_t seed = 0);

}  // namespace vantorel::core
