#pragma once

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The coloured frame drawn around a clip's picture: a static solid edge or a
// revolving ring, each with an optional soft glow. Stored as JSON in
// Clip.borderStyleJSON and in each brand kit.
namespace vantorel::captions {

enum class ClipBorderMode { static_, revolving };
enum class RevolvingBorderPalette { rainbow, custom };

QString rawValue(ClipBorderMode v);          // "static", "revolving"
QString rawValue(RevolvingBorderPalette v);  // "rainbow", "custom"
std::optional<ClipBorderMode> clipBorderModeFromRaw(const QString& text);
std::optional<RevolvingBorderPalette> revolvingBorderPaletteFromRaw(const QString& text);
const std::vector<ClipBorderMode>& allClipBorderModes();
const std::vector<RevolvingBorderPalette>& allRevolvingBorderPalettes();

struct ClipBorderStyle {
    bool isEnabled = false;
    ClipBorderMode mode = ClipBorderMode::static_;
    QString colorHex = "#FFFFFF";
    double width = 24.0;  // pixels at an output picture 1080 pixels high
    bool glowEnabled = false;
    RevolvingBorderPalette revolvingPalette = RevolvingBorderPalette::rainbow;
    double revolvingCycleSeconds = 3.0;

    bool operator==(const ClipBorderStyle&) const = default;

    // All seven keys, always written.
    QJsonObject toJson() const;
    QString toJsonText() const;
    // Every key optional (missing or null: default). Width is clamped to 2...80,
    // the cycle to 1...8, and a colour that is not six hex digits (after
    // leading/trailing '#') reads as "#FFFFFF". Throws core::json::DecodeError
    // on a wrongly typed key or an unknown mode or palette.
    static ClipBorderStyle fromJson(const QJsonObject& object);
    // Nothing when the text is absent, not a JSON object, or does not decode.
    static std::optional<ClipBorderStyle> decode(const QByteArray& utf8);
    static std::optional<ClipBorderStyle> decode(const QString& text);

    // Edge thickness in whole pixels for an output picture `outputHeight` high.
    int scaledWidth(int outputHeight) const;
    // "0xRRGGBB@1.0"; white when the colour is not six hex digits.
    QString ffmpegColor() const;
};

size_t qHash(const ClipBorderStyle& style, size_t seed = 0);

}  // namespace vantorel::captions
