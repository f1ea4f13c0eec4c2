/*
 * Builds the text of the ffmpeg filter chains that crop, scale, cut and join a source, and settles
 * which images, positions and colours are laid over it. Both concat builders work alike:
 * splitChains fans the input out into one labelled copy per piece, each copy is trimmed and
 * restarted at time 0, and concat joins them in list order into [vid] and, with audio, [acat]. The
 * labels tie these steps together, so a prefix changed in one must be changed in the others.
 * cropFilter and croppedPictureSize share cropPixels, so the choice between scaling and padding
 * rests on the size really cut.
 */
#include "render/filter_graph_builders.h"

#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantorel::render {

namespace {

// Six decimals keep cut points to the microsecond, so 1/3 is written 0.333333. Picture and sound
// trims use the same text and therefore cut at the same times.
QString t6(double value) {
    return core::fixed(value, 6);
}

// Scales each side on its own and so stretches a picture of another shape. Use it only where the
// shapes are known to agree.
QString scaleTo(int w, int h) {
    return QStringLiteral("scale=%1:%2:flags=lanczos").arg(w).arg(h);
}

// A 1000x1000 picture for a 1080x1920 output becomes 1080x1080, then gets (1920-1080)/2 = 420
// black rows above and below. Each marker appears twice, and one arg() call fills both places.
QString fitAndPad(int w, int h) {
    return QStringLiteral(
               "scale=%1:%2:force_original_aspect_ratio=decrease,pad=%1:%2:(ow-iw)/2:(oh-ih)/"
               "2:color=black")
        .arg(w)
        .arg(h);
}

// Whether a picture has the output's shape: sides off by a pixel of rounding
// each, or by up to 1 %, are the same shape.
bool sameShape(const QSize& picture, int w, int h) {
    const double pw = std::max(picture.width(), 1);
    const double ph = std::max(picture.height(), 1);
    // Small crops need more than 1 %, because one pixel of rounding weighs more there: 20x36
    // allows 1/20 + 1/36, about 0.078. For 607x1080 the pixel terms add up to under 0.003, so the
    // 1 % floor applies.
    const double tolerance = std::max(0.01, 1.0 / pw + 1.0 / ph);
    return std::abs((pw / ph) / (static_cast<double>(std::max(w, 1)) / std::max(h, 1)) - 1.0) <=
           tolerance;
}

QString scaleCropped(const QSize& picture, int w, int h) {
    return sameShape(picture, w, h) ? scaleTo(w, h) : fitAndPad(w, h);
}

core::CropRect::PixelRect cropPixels(const core::CropRect& crop, int sourceWidth,
                                     int sourceHeight) {
    auto r = clampedToFrame(crop).pixelRect(sourceWidth, sourceHeight);
    // The size is settled first because the origin's limit depends on it. In a frame 1920 wide, a
    // crop of 1 pixel at 1919 grows to 2 and moves to 1918. The outer max() matters for a frame of
    // 0, where size can be 1: the limit would be -1, below the lower bound, which std::clamp does
    // not allow.
    const auto fit = [](qint64& at, qint64& size, qint64 frame) {
        size = std::clamp<qint64>(size, std::min<qint64>(2, frame), std::max<qint64>(frame, 1));
        at = std::clamp<qint64>(at, 0, std::max<qint64>(frame - size, 0));
    };
    fit(r.x, r.width, sourceWidth);
    fit(r.y, r.height, sourceHeight);
    return r;
}

// No adjustments give an empty list, which adds nothing when appended, so the joined chain gets no
// stray comma.
QStringList adjustmentFilters(const std::optional<treatments::VideoAdjustments>& adjustments) {
    return adjustments ? adjustments->ffmpegFilters() : QStringList{};
}

// The chains that fan the source picture (and sound) out into `count` labelled
// copies, one per piece to be trimmed: [vPrefix0]… and [aPrefix0]….
QStringList splitChains(qsizetype count, const QString& videoPrefix, const QString& audioPrefix,
                        bool includeAudio) {
    QStringList chains;
    // A labelled stream in a filter graph can be read only once, so each piece needs its own copy.
    // Two pieces with the prefix vc give "[0:v]split=2[vc0][vc1]".
    QString split = QStringLiteral("[0:v]split=%1").arg(count);
    for (qsizetype i = 0; i < count; ++i) split += QStringLiteral("[%1%2]").arg(videoPrefix).arg(i);
    chains << split;
    if (includeAudio) {
        QString asplit = media::soundTrackInput() + QStringLiteral("asplit=%1").arg(count);
        for (qsizetype i = 0; i < count; ++i)
            asplit += QStringLiteral("[%1%2]").arg(audioPrefix).arg(i);
        chains << asplit;
    }
    return chains;
}

}  // namespace

// Returns a reference into `windows` or to `fallback`, so both must outlive its use; a temporary
// passed for either would leave it dangling.
const core::CropRect& cropAtMidpoint(const core::FillerCutPlan::TimeRange& segment,
                                     const treatments::ExportWindows& windows,
                                     const core::CropRect& fallback) {
    const double t = (segment.start + segment.end) * 0.5;
    // A window includes its start but not its end: for a segment from 2 to 6 the middle is 4,
    // which belongs to a window 4-8 and not to 0-4.
    for (const auto& w : windows) {
        if (w.start <= t && t < w.end) return w.crop;
    }
    // In a gap, or after the last window, the crop last in force is held. Walking backwards finds
    // it only if the windows are in time order.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (it->start <= t) return it->crop;
    }
    return fallback;
}

core::CropRect clampedToFrame(const core::CropRect& crop) {
    const auto side = [](double size) {
        // The isfinite() tests come first because std::min and std::clamp do not reliably replace
        // a NaN.
        return std::isfinite(size) && size > 0.0 ? std::min(size, 1.0) : 1.0;
    };
    const auto origin = [](double at, double size) {
        return std::isfinite(at) ? std::clamp(at, 0.0, 1.0 - size) : 0.0;
    };
    core::CropRect kept;
    kept.width = side(crop.width);
    kept.height = side(crop.height);
    // The origin needs the corrected size: x 0.8 with width 0.5 moves to 0.5, and a width that
    // fell back to 1 forces x to 0.
    kept.x = origin(crop.x, kept.width);
    kept.y = origin(crop.y, kept.height);
    return kept;
}

QString cropFilter(const core::CropRect& crop, int sourceWidth, int sourceHeight) {
    const auto r = cropPixels(crop, sourceWidth, sourceHeight);
    return QStringLiteral("crop=%1:%2:%3:%4").arg(r.width).arg(r.height).arg(r.x).arg(r.y);
}

QSize croppedPictureSize(const core::CropRect& crop, int sourceWidth, int sourceHeight) {
    const auto r = cropPixels(crop, sourceWidth, sourceHeight);
    // The cast to int loses nothing, as cropPixels has already limited both sides to the source's
    // int dimensions.
    return {static_cast<int>(r.width), static_cast<int>(r.height)};
}

QStringList cropAndScaleFilters(const core::CropRect& crop, int sourceWidth, int sourceHeight,
                                int outputWidth, int outputHeight) {
    return {cropFilter(crop, sourceWidth, sourceHeight),
            scaleCropped(croppedPictureSize(crop, sourceWidth, sourceHeight), outputWidth,
                         outputHeight)};
}

bool isCropped(const core::CropRect& crop) {
    // Written as the negation of "is the full frame", so a NaN in any field fails its comparison
    // and counts as cropped; clampedToFrame then repairs it when the filter is built.
    return !(crop.x <= 0.001 && crop.y <= 0.001 && crop.width >= 0.999 && crop.height >= 0.999);
}

// The crop is applied in one of two places. With windows it may differ between segments, so each
// is cropped, scaled and adjusted before the join; otherwise the joined picture is treated once at
// the end. Windows are ignored when applyCrop is false.
QStringList keepSegmentConcatFilters(const KeepSegments& segments, bool includeAudio, int srcW,
                                     int srcH, int outW, int outH,
                                     const exporting::ExportSettings& settings,
                                     const std::optional<treatments::VideoAdjustments>& adjustments,
                                     const core::CropRect& staticCrop,
                                     const std::optional<treatments::ExportWindows>& windows,
                                     bool applyCrop) {
    const qsizetype n = static_cast<qsizetype>(segments.size());
    if (n == 0) return {QStringLiteral("[0:v]null[vid]")};
    const bool perSegmentCrop = windows.has_value() && applyCrop;
    const QStringList adjust = adjustmentFilters(adjustments);

    QStringList chains = splitChains(n, QStringLiteral("vc"), QStringLiteral("ac"), includeAudio);
    QString concatInputs;
    for (qsizetype i = 0; i < n; ++i) {
        const auto& seg = segments[static_cast<size_t>(i)];
        const QString trim = QStringLiteral("trim=start=%1:end=%2").arg(t6(seg.start), t6(seg.end));
        if (perSegmentCrop) {
            // trim keeps the source's timestamps, so a piece cut from 3 to 5 s would still start
            // at 3. concat expects each piece to start at 0, and the sound is reset the same way
            // below.
            QStringList filters{trim, QStringLiteral("setpts=PTS-STARTPTS")};
            // concat needs pictures of one size, and scaling every piece to the output here
            // provides it even where the crops differ.
            filters << cropAndScaleFilters(cropAtMidpoint(seg, *windows, staticCrop), srcW, srcH,
                                           outW, outH)
                    << adjust;
            chains << QStringLiteral("[vc%1]%2[v%1]").arg(i).arg(filters.join(','));
        } else {
            chains << QStringLiteral("[vc%1]%2,setpts=PTS-STARTPTS[v%1]").arg(i).arg(trim);
        }
        if (includeAudio) {
            chains << QStringLiteral("[ac%1]atrim=start=%2:end=%3,asetpts=PTS-STARTPTS[a%1]")
                          .arg(i)
                          .arg(t6(seg.start), t6(seg.end));
            // concat reads its inputs piece by piece, so the order has to be [v0][a0][v1][a1] and
            // not all pictures before all sounds.
            concatInputs += QStringLiteral("[v%1][a%1]").arg(i);
        } else {
            concatInputs += QStringLiteral("[v%1]").arg(i);
        }
    }
    chains << concatInputs + QStringLiteral("concat=n=%1").arg(n) +
                  (includeAudio ? QStringLiteral(":v=1:a=1[vcat][acat]")
                                : QStringLiteral(":v=1:a=0[vcat]"));

    if (perSegmentCrop) {
        chains << QStringLiteral("[vcat]null[vid]");
        return chains;
    }
    QStringList output;
    if (applyCrop)
        output << cropAndScaleFilters(staticCrop, srcW, srcH, outW, outH);
    else
        output << scalePadFilter(settings, std::nullopt, outW, outH);
    output << adjust;
    // The list is empty when there is no crop, no adjustment, and scalePadFilter has nothing to
    // do. A chain still needs a filter between its labels, so null passes the picture on.
    chains << (output.isEmpty()
                   ? QStringLiteral("[vcat]null[vid]")
                   : QStringLiteral("[vcat]") + output.join(',') + QStringLiteral("[vid]"));
    return chains;
}

treatments::ExportWindows mergeReframeWindows(const treatments::ExportWindows& windows, int limit) {
    treatments::ExportWindows merged;
    for (const auto& w : windows) {
        if (!merged.empty() && merged.back().crop == w.crop) {
            merged.back().end = std::max(merged.back().end, w.end);
        } else {
            merged.push_back(w);
        }
    }
    // At least one window is kept even for a limit of 0 or below. The loop therefore runs only
    // with two or more windows, so the shortest one has a neighbour to join.
    const size_t cap = static_cast<size_t>(std::max(limit, 1));
    while (merged.size() > cap) {
        size_t shortest = 0;
        for (size_t i = 1; i < merged.size(); ++i) {
            // The strict comparison picks the earliest of equally short windows, which keeps the
            // result the same from run to run.
            if (merged[i].end - merged[i].start < merged[shortest].end - merged[shortest].start) {
                shortest = i;
            }
        }
        // Join into the longer neighbour; the joined window keeps that neighbour's crop.
        size_t into = shortest == 0 ? 1 : shortest - 1;
        // Only a window inside the list has a choice, and a tie goes to the earlier neighbour.
        // Lengths 3, 1, 5 with a limit of 2 join the middle one to the last, giving 3 and 6.
        if (shortest > 0 && shortest + 1 < merged.size()) {
            const auto& prev = merged[shortest - 1];
            const auto& next = merged[shortest + 1];
            if (next.end - next.start > prev.end - prev.start) into = shortest + 1;
        }
        // The neighbour is widened before the erase, because erasing invalidates this reference
        // and shifts the indices behind it.
        auto& target = merged[into];
        target.start = std::min(target.start, merged[shortest].start);
        target.end = std::max(target.end, merged[shortest].end);
        merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(shortest));
        // Neighbours that now share a crop become one.
        for (size_t i = 1; i < merged.size();) {
            if (merged[i - 1].crop == merged[i].crop) {
                merged[i - 1].end = std::max(merged[i - 1].end, merged[i].end);
                merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    return merged;
}

QStringList reframeWindowConcatFilters(
    const treatments::ExportWindows& input, bool includeAudio, int srcW, int srcH, int outW,
    int outH, const std::optional<treatments::VideoAdjustments>& adjustments, double clipDuration) {
    if (input.empty()) {
        return {QStringLiteral("[0:v]trim=duration=%1,setpts=PTS-STARTPTS,null[vid]")
                    .arg(t6(clipDuration))};
    }
    const treatments::ExportWindows windows =
        static_cast<int>(input.size()) > kMaxReframeWindows ? mergeReframeWindows(input) : input;
    const qsizetype n = static_cast<qsizetype>(windows.size());
    const QStringList adjust = adjustmentFilters(adjustments);

    QStringList chains = splitChains(n, QStringLiteral("trv"), QStringLiteral("tra"), includeAudio);
    QString concatInputs;
    for (qsizetype i = 0; i < n; ++i) {
        const auto& w = windows[static_cast<size_t>(i)];
        const double start = w.start < 0 ? 0.0 : w.start;
        // Keeps a very short window from becoming an empty piece: one from 5.00 to 5.00 is cut
        // from 5.00 to 5.02.
        const double end = w.end < w.start + 0.02 ? w.start + 0.02 : w.end;
        QStringList filters{QStringLiteral("trim=start=%1:end=%2").arg(t6(start), t6(end)),
                            QStringLiteral("setpts=PTS-STARTPTS")};
        filters << cropAndScaleFilters(w.crop, srcW, srcH, outW, outH) << adjust;
        chains << QStringLiteral("[trv%1]%2[trvo%1]").arg(i).arg(filters.join(','));
        if (includeAudio) {
            chains << QStringLiteral("[tra%1]atrim=start=%2:end=%3,asetpts=PTS-STARTPTS[trao%1]")
                          .arg(i)
                          .arg(t6(start), t6(end));
            concatInputs += QStringLiteral("[trvo%1][trao%1]").arg(i);
        } else {
            concatInputs += QStringLiteral("[trvo%1]").arg(i);
        }
    }
    // The pieces are already cropped, scaled and adjusted, so the join itself ends in [vid]
    // without a further chain.
    chains << concatInputs + QStringLiteral("concat=n=%1").arg(n) +
                  (includeAudio ? QStringLiteral(":v=1:a=1[vid][acat]")
                                : QStringLiteral(":v=1:a=0[vid]"));
    return chains;
}

QStringList scalePadFilter(const exporting::ExportSettings& settings,
                           const std::optional<QSize>& croppedPicture, int w, int h) {
    if (croppedPicture) return {scaleCropped(*croppedPicture, w, h)};
    const bool sourceAspect = settings.aspectRatio == exporting::ExportAspectRatio::source;
    const bool sourceSize = settings.outputSize == exporting::ExportOutputSize::source;
    if (!sourceAspect || !sourceSize) return {fitAndPad(w, h)};
    // An empty list means the picture needs no scale, so callers must cope with having no filter.
    // With a short-edge limit, the plain scale below relies on w and h having the source's shape.
    if (!settings.maxOutputShortEdge) return {};
    return {scaleTo(w, h)};
}

std::vector<brandkit::WatermarkConfig> collectWatermarkConfigs(
    bool includePrimary, const std::optional<brandkit::WatermarkConfig>& primary,
    const std::vector<brandkit::WatermarkConfig>& extras) {
    std::vector<brandkit::WatermarkConfig> result;
    // The file test below applies to the extras alone; the primary is taken whenever it is set and
    // included.
    if (includePrimary && primary) result.push_back(*primary);
    for (const auto& extra : extras) {
        if (QFileInfo::exists(extra.imagePath)) result.push_back(extra);
    }
    return result;
}

QString overlayPosition(const brandkit::WatermarkConfig& config) {
    const QString corner = brandkit::cornerExpression(config.position);
    if (!config.overlayExpression) return corner;
    const QString expression = config.overlayExpression->trimmed();
    // The pattern wants exactly four decimals: "W*0.5000-w/2:H*0.2500-h/2" is kept, while
    // "W*0.5-w/2:H*0.25-h/2" falls back to the corner.
    static const QRegularExpression centred(
        QStringLiteral("^W\\*-?[0-9]{1,4}\\.[0-9]{4}-w/2:H\\*-?[0-9]{1,4}\\.[0-9]{4}-h/2$"));
    if (centred.match(expression).hasMatch()) return expression;
    for (auto p :
         {brandkit::WatermarkPosition::topLeft, brandkit::WatermarkPosition::topRight,
          brandkit::WatermarkPosition::bottomLeft, brandkit::WatermarkPosition::bottomRight}) {
        // The expression may name another corner than config.position, and then the expression
        // wins.
        if (expression == brandkit::cornerExpression(p)) return expression;
    }
    return corner;
}

QString borderFilterColor(const QString& colorHex) {
    QString hex = colorHex.trimmed();
    while (hex.startsWith('#')) hex.remove(0, 1);
    while (hex.endsWith('#')) hex.chop(1);
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHex.match(hex).hasMatch()) hex = QStringLiteral("FFFFFF");
    return QStringLiteral("0x") + hex.toUpper() + QStringLiteral("@1.0");
}

}  // namespace vantorel::render
