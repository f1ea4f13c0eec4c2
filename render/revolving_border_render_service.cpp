/*
 * Draws the border pictures of a clip render and saves them as PNG files. Both render functions
 * first fix the sizes with borderSizes, make a folder of their own, draw with renderBorderBitmap
 * and write through writePng, which throws on failure. The static glow is one picture in one
 * colour; the ring is a loop of frames that differ only in phase. The colour helpers hold no
 * state, so the same arguments give the same pixels. A finished ring's folder stays until
 * removeRevolvingBorderFrames is called with its sequence.
 */
#include "render/revolving_border_render_service.h"

#include "media/ffmpeg_error.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::render {

using media::FFmpegError;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Halves round away from zero, so 127.5 becomes 128.
int roundAway(double value) {
    return static_cast<int>(std::lround(value));
}

int clampByte(double value) {
    return std::clamp(roundAway(value), 0, 255);
}

// The UUID gives each call a new folder, so renders sharing a parent folder do not overwrite each
// other's files. The error text names the parent, the place the user can act on.
QString makeFolder(const QString& parentFolder, const QString& prefix) {
    const QString folder =
        QDir(parentFolder)
            .filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(folder)) {
        throw FFmpegError::stepFailed(
            QStringLiteral("The border's frames could not be made in \"%1\"; check that the "
                           "drive has room, then try again.")
                .arg(QDir::toNativeSeparators(parentFolder)),
            folder);
    }
    return folder;
}

// The caller's `failure` text goes with the file's path into the error's second argument; the
// readable message names only the folder.
void writePng(const QImage& image, const QString& path, const QString& failure) {
    if (!image.save(path, "PNG")) {
        throw FFmpegError::stepFailed(
            QStringLiteral("The border's pictures could not be saved in \"%1\"; check that the "
                           "drive has room, then try again.")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
            failure + QStringLiteral(": ") + path);
    }
}

// With a tint, the colour runs from white at fraction 0 to the pure tint at 0.5 and back, so the
// ring carries one highlight. The exponent above 1 narrows it: at 0.25 the white part is about
// 0.39 instead of 0.5, and pure red gives (255, 100, 100).
RgbColor colorAt(double fraction, const std::optional<RgbColor>& tint) {
    if (!tint) return rainbowHueColor(fraction);
    const double s = std::clamp(std::pow(0.5 * std::cos(kTwoPi * fraction) + 0.5, 1.35), 0.0, 1.0);
    return {clampByte(tint->r + (255 - tint->r) * s), clampByte(tint->g + (255 - tint->g) * s),
            clampByte(tint->b + (255 - tint->b) * s)};
}

}  // namespace

RgbColor parseBorderColorHex(const QString& text) {
    QString hex = text;
    while (hex.startsWith('#')) hex.remove(0, 1);
    while (hex.endsWith('#')) hex.chop(1);
    // The length is checked before trimming, so spaces and a "0x" count towards the six
    // characters. The empty braces give RgbColor's default, white.
    if (hex.size() != 6) return {};
    // Read leading hex digits like a number scanner; stop at the first other character.
    QString digits = hex.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits.remove(0, 2);
    qsizetype n = 0;
    while (n < digits.size() && std::isxdigit(digits[n].toLatin1())) ++n;
    bool ok = false;
    // Fewer digits fill the low end: "12G456" stops after "12" and gives (0, 0, 18). Six
    // characters with no leading hex digit give black, unlike a wrong length.
    const uint value = n > 0 ? digits.left(n).toUInt(&ok, 16) : 0;
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}

// Any finite fraction works, as whole turns are dropped: 1.25 and -0.75 both act as 0.25. That
// lies at sector 1.5, where x is 0.5, and gives (128, 255, 0). Infinity and NaN give white.
RgbColor rainbowHueColor(double fraction) {
    if (!std::isfinite(fraction)) return {};
    double h = std::fmod(fraction, 1.0);
    // fmod keeps the sign of its input, so negative fractions are moved up by one turn.
    if (h < 0) h += 1.0;
    const double sector = h * 6.0;
    // Rises from 0 to 1 over an even sector and falls back over an odd one; this is the one
    // channel that changes within a sector.
    const double x = 1.0 - std::abs(std::fmod(sector, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    // The remainder covers a tiny negative fraction, which rounds to exactly 1 above and so lands
    // on sector 6; it becomes red again.
    switch (static_cast<int>(sector) % 6) {
        case 0:
            r = 1;
            g = x;
            break;
        case 1:
            r = x;
            g = 1;
            break;
        case 2:
            g = 1;
            b = x;
            break;
        case 3:
            g = x;
            b = 1;
            break;
        case 4:
            r = x;
            b = 1;
            break;
        default:
            r = 1;
            b = x;
            break;
    }
    return {clampByte(r * 255), clampByte(g * 255), clampByte(b * 255)};
}

namespace RevolvingBorderRenderService {

// The ring takes at most a quarter of the shorter side and at least 1 pixel, even for a zero or
// negative request: 400 on 1080 by 1920 becomes 270. The glow is 1.6 times the ring but at least
// 4, so a ring of 3 gets 5 and a ring of 1 gets 4.
BorderSizes borderSizes(int width, int height, int borderWidth) {
    const int w = std::max(width, 2);
    const int h = std::max(height, 2);
    const int ring = std::max(std::min(borderWidth, std::min(w, h) / 4), 1);
    const int glow = std::max(roundAway(ring * 1.6), 4);
    return {w, h, ring, glow};
}

QImage renderBorderBitmap(int width, int height, int ring, int glow, std::optional<RgbColor> solid,
                          std::optional<RgbColor> tint, bool revolving, double phase) {
    QImage image(width, height, QImage::Format_RGBA8888);
    // Pixels that paint skips keep this clear fill, so the picture's interior stays see-through.
    image.fill(Qt::transparent);
    const int band = ring + glow;
    // The centre lies between pixels when a side is even, which keeps opposite edges symmetric.
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;

    auto paint = [&](int x, int y) {
        // Distance in pixels to the nearest edge, 0 on the outermost row or column.
        const int t = std::min({x, width - 1 - x, y, height - 1 - y});
        if (t >= band) return;
        RgbColor color;
        if (solid) {
            color = *solid;
        } else {
            // The angle becomes a fraction of a turn, 0 at the right edge and growing clockwise
            // because y points down. Adding the phase moves the colours the other way: fraction 0
            // sits at the right for phase 0, at the top for 0.25 and at the left for 0.5.
            double a = phase + std::atan2(y - cy, x - cx) / kTwoPi;
            // atan2 is negative in the upper half; removing the floor brings the sum into one
            // turn.
            a -= std::floor(a);
            color = colorAt(a, tint);
        }
        int alpha = 0;
        if (revolving && t < ring) {
            alpha = 255;
        } else if (glow >= 1) {
            // The glow starts inside the opaque ring, or right at the edge when there is no ring.
            const int j = revolving ? t - ring : t;
            if (j >= 0 && j < glow) {
                const double f = 1.0 - static_cast<double>(j) / glow;
                // Fades with the square of the distance: a glow of 10 has alpha 180 at its first
                // pixel and 45 at j = 5.
                alpha = static_cast<int>(f * f * 180.0);
            }
        }
        if (alpha == 0) return;
        uchar* px = image.scanLine(y) + static_cast<qsizetype>(x) * 4;
        px[0] = static_cast<uchar>(color.r);
        px[1] = static_cast<uchar>(color.g);
        px[2] = static_cast<uchar>(color.b);
        px[3] = static_cast<uchar>(alpha);
    };

    for (int y = 0; y < height; ++y) {
        const bool edgeRow = y < band || y >= height - band;
        // Wide bands can meet in the middle: a ring of 270 with a glow of 432 makes 702, over half
        // of 1080. Such rows are painted whole, because width - band could otherwise be negative
        // and the two strips could overlap.
        if (edgeRow || 2 * band >= width) {
            for (int x = 0; x < width; ++x) paint(x, y);
            continue;
        }
        for (int x = 0; x < band; ++x) paint(x, y);
        for (int x = width - band; x < width; ++x) paint(x, y);
    }
    return image;
}

QString renderSolidGlow(int width, int height, int borderWidth, const QString& colorHex,
                        const QString& parentFolder) {
    const BorderSizes s = borderSizes(width, height, borderWidth);
    const QString folder = makeFolder(parentFolder, QStringLiteral("vantorel_borderglow_"));
    const QImage image = renderBorderBitmap(
        s.width, s.height, s.ring, s.glow, parseBorderColorHex(colorHex), std::nullopt, false, 0.0);
    const QString path = QDir(folder).filePath(QStringLiteral("glow.png"));
    writePng(image, path, QStringLiteral("Failed to encode solid glow PNG"));
    return path;
}

Sequence renderRevolvingRing(int width, int height, int borderWidth, bool glowEnabled,
                             BorderPalette palette, const QString& colorHex, double cycleSeconds,
                             const QString& parentFolder) {
    const BorderSizes s = borderSizes(width, height, borderWidth);
    const int glow = glowEnabled ? s.glow : 0;
    // The clamp also keeps the frame rate's divisor above zero. A cycle that is not finite becomes
    // 3 seconds, or 10 frames per second.
    const double cycle = std::isfinite(cycleSeconds) ? std::clamp(cycleSeconds, 1.0, 8.0) : 3.0;
    // The colour text counts only for the custom palette; the rainbow ignores it.
    const std::optional<RgbColor> tint =
        palette == BorderPalette::custom ? std::optional<RgbColor>(parseBorderColorHex(colorHex))
                                         : std::nullopt;
    const QString folder = makeFolder(parentFolder, QStringLiteral("vantorel_revborder_"));
    for (int i = 0; i < ringFrameCount; ++i) {
        // Phases run from 0 to 29/30. A phase of 1 would repeat frame 0, so leaving it out lets
        // the loop close without a doubled frame.
        const QImage frame = renderBorderBitmap(s.width, s.height, s.ring, glow, std::nullopt, tint,
                                                true, static_cast<double>(i) / ringFrameCount);
        // Padded to three digits to match the %03d in the returned pattern.
        const QString name = QStringLiteral("frame_%1.png").arg(i, 3, 10, QLatin1Char('0'));
        writePng(frame, QDir(folder).filePath(name),
                 QStringLiteral("Failed to encode revolving border PNG"));
    }
    return {folder, QDir(folder).filePath(QStringLiteral("frame_%03d.png")), ringFrameCount / cycle,
            ringFrameCount};
}

}  // namespace RevolvingBorderRenderService

void removeRevolvingBorderFrames(
    const std::optional<RevolvingBorderRenderService::Sequence>& sequence) {
    // Deletes the sequence's own folder with its frames; the parent folder stays.
    if (sequence) QDir(sequence->directory).removeRecursively();
}

}  // namespace vantorel::render
