#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Border images for the clip render: the soft glow of a static border, and
// the 30-frame loop of a revolving ring. PNG files (straight RGBA) at the
// output size, written into a folder the caller owns.
namespace vantorel::render {

struct RgbColor {
    int r = 255;
    int g = 255;
    int b = 255;
    bool operator==(const RgbColor&) const = default;
};

enum class BorderPalette { rainbow, custom };

namespace RevolvingBorderRenderService {

constexpr int ringFrameCount = 30;

// The frames of a revolving ring.
struct Sequence {
    QString directory;
    QString patternPath;  // directory + "/frame_%03d.png", for ffmpeg's image reader
    double frameRate = 0.0;
    int frameCount = ringFrameCount;
};

// Writes "vantorel_borderglow_<UUID>/glow.png" under `parentFolder` and
// returns the PNG's path. Throws FFmpegError when a folder or file cannot be written.
QString renderSolidGlow(int width, int height, int borderWidth, const QString& colorHex,
                        const QString& parentFolder);

// Writes "vantorel_revborder_<UUID>/frame_000.png" ... "frame_029.png" under
// `parentFolder`. The cycle is clamped to 1...8 seconds. Throws FFmpegError.
Sequence renderRevolvingRing(int width, int height, int borderWidth, bool glowEnabled,
                             BorderPalette palette, const QString& colorHex, double cycleSeconds,
                             const QString& parentFolder);

// One border image. `solid` gives a glow fading inward from the edge; without
// it the ring (width `ringWidth`) is coloured by `tint` or, without a tint, a
// rainbow, turned by `phase` (0...1).
QImage renderBorderBitmap(int width, int height, int ringWidth, int glowWidth,
                          std::optional<RgbColor> solid, std::optional<RgbColor> tint,
                          bool revolving, double phase);

// Ring width and glow width for an output size and a requested border width.
struct BorderSizes {
    int width;
    int height;
    int ring;
    int glow;
};
BorderSizes borderSizes(int width, int height, int borderWidth);

}  // namespace RevolvingBorderRenderService

// Removes the sequence's folder; nothing for an absent sequence; failures ignored.
void removeRevolvingBorderFrames(
    const std::optional<RevolvingBorderRenderService::Sequence>& sequence);

// "#FF8800", "ff8800", "##FF8800##" give (255, 136, 0); other lengths give white.
RgbColor parseBorderColorHex(const QString& text);

// Full-saturation, full-brightness colour of hue `fraction` (0...1).
RgbColor rainbowHueColor(double fraction);

}  // namespace vantorel::render
