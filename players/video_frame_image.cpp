/*
 * Converts mapped YUV frames to RGB32 pictures on the CPU, leaving to Qt the frames it cannot
 * read. videoFrameImage maps a frame and takes its matrix and range; convertYuvFrame gathers the
 * plane pointers and convertYuvPlanes does the work. There a Layout says where the samples lie,
 * planesCover checks that they fit, Tables turn sample values into weights, and convertRows adds
 * the weights up. The bounds check has to come before the loop, which checks nothing itself. No
 * state outlives a call, and a null image is the one sign of failure passed back.
 */
#include "players/video_frame_image.h"

#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::players {

namespace {

// Where a layout keeps its samples. Steps and offsets count samples (bytes,
// or 16-bit words for the wide forms) within a row of the plane.
struct Layout {
    int lumaPlane = 0;
    int lumaStep = 1;
    int lumaOffset = 0;
    int uPlane = 1;
    int vPlane = 2;
    int chromaStep = 1;  // from one chroma sample to the next along a row
    int uOffset = 0;
    int vOffset = 0;
    // A chroma sample spans two pixels of a row, and this many rows (log2).
    int verticalShift = 1;
    bool wide = false;   // 16-bit little-endian samples
    int valueShift = 0;  // wide samples kept in the high bits
    int depth = 8;       // bits of a sample once shifted
};

// Starts from the YUV420P defaults, so each case sets only what differs. isConvertedHere asks this
// function too, so adding a case also claims that convertYuvPlanes has a loop for it.
std::optional<Layout> layoutOf(QVideoFrameFormat::PixelFormat format) {
    Layout l;
    switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
            return l;
        case QVideoFrameFormat::Format_YV12:
            l.uPlane = 2;
            l.vPlane = 1;
            return l;
        case QVideoFrameFormat::Format_YUV422P:
            l.verticalShift = 0;
            return l;
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21:
            l.uPlane = l.vPlane = 1;
            l.chromaStep = 2;
            (format == QVideoFrameFormat::Format_NV12 ? l.vOffset : l.uOffset) = 1;
            return l;
        case QVideoFrameFormat::Format_UYVY:
        case QVideoFrameFormat::Format_YUYV: {
            const bool uyvy = format == QVideoFrameFormat::Format_UYVY;
            l.uPlane = l.vPlane = 0;
            l.lumaStep = 2;
            l.lumaOffset = uyvy ? 1 : 0;
            // Four bytes code two pixels: U Y V Y in UYVY, Y U Y V in YUYV. Luma thus recurs every
            // second byte and each chroma every fourth.
            l.chromaStep = 4;
            l.uOffset = uyvy ? 0 : 1;
            l.vOffset = uyvy ? 2 : 3;
            l.verticalShift = 0;
            return l;
        }
        case QVideoFrameFormat::Format_YUV420P10:
            // These words hold their ten bits at the low end, so valueShift stays 0.
            l.wide = true;
            l.depth = 10;
            return l;
        case QVideoFrameFormat::Format_P010:
        case QVideoFrameFormat::Format_P016:
            // P016's lowest six bits are below anything an 8-bit picture shows.
            l.uPlane = l.vPlane = 1;
            l.chromaStep = 2;
            l.vOffset = 1;
            l.wide = true;
            // The ten bits used sit at the top of the word: level 940 is stored as 60160, and
            // shifting by 6 gives 940 back.
            l.valueShift = 6;
            l.depth = 10;
            return l;
        default:
            return std::nullopt;
    }
}

// Fixed-point (16 fractional bits) contributions of each sample value to the
// RGB channels, as ffmpeg's scaler weighs them.
struct Tables {
    // Each table has one entry per sample value and is indexed by it directly. Red depends on V
    // alone and blue on U alone; green needs both.
    std::vector<int32_t> luma, redV, greenU, greenV, blueU;
};

Tables tablesFor(const YuvCoding& coding, int depth) {
    double kr = 0.299, kb = 0.114;
    if (coding.matrix == YuvCoding::Matrix::bt709) kr = 0.2126, kb = 0.0722;
    if (coding.matrix == YuvCoding::Matrix::bt2020) kr = 0.2627, kb = 0.0593;
    const double kg = 1.0 - kr - kb;
    // At 10 bits a unit is 4, so limited range runs from black at 64 to white at 940.
    const double unit = double(1 << (depth - 8));  // one 8-bit level in samples
    const double lumaOffset = coding.fullRange ? 0.0 : 16.0 * unit;
    // Limited 8-bit luma spans 219 levels: 235 becomes (235 - 16) * 255 / 219 = 255.
    const double lumaScale =
        coding.fullRange ? 255.0 / double((1 << depth) - 1) : 255.0 / (219.0 * unit);
    const double chromaOffset = double(1 << (depth - 1));
    const double chromaScale =
        coding.fullRange ? 255.0 / double((1 << depth) - 1) : 255.0 / (224.0 * unit);
    const int size = 1 << depth;
    Tables t;
    for (auto* table : {&t.luma, &t.redV, &t.greenU, &t.greenV, &t.blueU}) table->resize(size);
    const auto fixed = [](double v) { return int32_t(std::lround(v * 65536.0)); };
    // Values beyond the nominal range get entries as well. Limited 8-bit sample 0 gives about
    // -18.6, kept negative here and clamped only once the chroma has been added.
    for (int v = 0; v < size; ++v) {
        const double y = (v - lumaOffset) * lumaScale;
        const double c = (v - chromaOffset) * chromaScale;
        // The rounding half is folded into luma, the one term every channel has.
        t.luma[v] = fixed(y) + (1 << 15);
        t.redV[v] = fixed(2.0 * (1.0 - kr) * c);
        // Green is what remains of luma after red and blue, hence the division by kg. For BT.601
        // the factors come to about -0.344 for U and -0.714 for V.
        t.greenU[v] = fixed(-2.0 * kb * (1.0 - kb) / kg * c);
        t.greenV[v] = fixed(-2.0 * kr * (1.0 - kr) / kg * c);
        t.blueU[v] = fixed(2.0 * (1.0 - kb) * c);
    }
    return t;
}

// Clamping before the cast keeps a sum below 0 or above 255 from spilling into the neighbouring
// channels when pixel() packs them.
inline uint32_t channel(int32_t fixedValue) {
    return uint32_t(std::clamp(fixedValue >> 16, 0, 255));
}

inline uint32_t pixel(int32_t luma, int32_t red, int32_t green, int32_t blue) {
    return 0xff000000u | channel(luma + red) << 16 | channel(luma + green) << 8 |
           channel(luma + blue);
}

// One layout's loop, its sample type and steps fixed at compile time so the
// inner loop is plain indexing; each chroma pair is weighed once for the two
// pixels it covers.
template <typename Sample, int LumaStep, int ChromaStep>
void convertRows(const YuvPlanes& planes, const Layout& l, const Tables& t, QImage& out) {
    // The template steps must equal those in `l`, whose own step fields are not read here, and the
    // planes must have passed planesCover.
    constexpr bool wide = sizeof(Sample) > 1;
    const int width = out.width();
    const int height = out.height();
    // Keeps a wide sample inside the tables: a word with stray high bits would otherwise index
    // past their end. Bytes need no mask, as 8-bit tables have 256 entries.
    const int mask = (1 << l.depth) - 1;
    const int shift = l.valueShift;
    const auto value = [mask, shift](Sample s) {
        if constexpr (wide)
            return (int(s) >> shift) & mask;
        else
            return int(s);
    };
    const int32_t* luma = t.luma.data();
    const int32_t* redV = t.redV.data();
    const int32_t* greenU = t.greenU.data();
    const int32_t* greenV = t.greenV.data();
    const int32_t* blueU = t.blueU.data();
    // Strides arrive in bytes but the pointers step in samples, so a 2560-byte row of 16-bit words
    // is 1280 samples.
    const qsizetype lumaStride = planes.bytesPerLine[l.lumaPlane] / qsizetype(sizeof(Sample));
    const qsizetype uStride = planes.bytesPerLine[l.uPlane] / qsizetype(sizeof(Sample));
    const qsizetype vStride = planes.bytesPerLine[l.vPlane] / qsizetype(sizeof(Sample));
    const auto* lumaBase = reinterpret_cast<const Sample*>(planes.data[l.lumaPlane]);
    const auto* uBase = reinterpret_cast<const Sample*>(planes.data[l.uPlane]);
    const auto* vBase = reinterpret_cast<const Sample*>(planes.data[l.vPlane]);
    for (int y = 0; y < height; ++y) {
        const Sample* ys = lumaBase + y * lumaStride + l.lumaOffset;
        const int chromaRow = y >> l.verticalShift;
        const Sample* us = uBase + chromaRow * uStride + l.uOffset;
        const Sample* vs = vBase + chromaRow * vStride + l.vOffset;
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; x += 2) {
            // In UYVY, x = 6 is pair 3, so its chroma group starts at byte 12 and its luma is byte
            // 13.
            const int c = (x >> 1) * ChromaStep;
            const int u = value(us[c]);
            const int v = value(vs[c]);
            const int32_t red = redV[v];
            const int32_t green = greenU[u] + greenV[v];
            const int32_t blue = blueU[u];
            row[x] = pixel(luma[value(ys[x * LumaStep])], red, green, blue);
            // With an odd width the last chroma pair covers a single pixel; writing a second would
            // run past the row.
            if (x + 1 < width)
                row[x + 1] = pixel(luma[value(ys[(x + 1) * LumaStep])], red, green, blue);
        }
    }
}

// Whether every row the loop reads lies inside its plane.
bool planesCover(const YuvPlanes& planes, const Layout& l) {
    const qsizetype sampleBytes = l.wide ? 2 : 1;
    // Wide samples are read as whole words: their rows must be aligned to them.
    const auto aligned = [&](int plane) {
        return !l.wide ||
               (quintptr(planes.data[plane]) % 2 == 0 && planes.bytesPerLine[plane] % 2 == 0);
    };
    // The last row needs only its samples, not its padding: 4 rows of 60 bytes at a stride of 64
    // need 3 * 64 + 60 = 252 bytes.
    const auto covers = [&](int plane, int rows, int lastSample) {
        if (!planes.data[plane] || !aligned(plane)) return false;
        const qsizetype stride = planes.bytesPerLine[plane];
        const qsizetype rowBytes = qsizetype(lastSample + 1) * sampleBytes;
        return stride >= rowBytes && qsizetype(rows - 1) * stride + rowBytes <= planes.bytes[plane];
    };
    const int width = planes.size.width();
    const int height = planes.size.height();
    // Rounds up for odd sizes: 5 rows at 4:2:0 need 3 chroma rows, and a width of 5 likewise needs
    // 3 chroma pairs.
    const int chromaRows = ((height - 1) >> l.verticalShift) + 1;
    const int lastChroma = ((width - 1) >> 1) * l.chromaStep;
    return covers(l.lumaPlane, height, (width - 1) * l.lumaStep + l.lumaOffset) &&
           covers(l.uPlane, chromaRows, lastChroma + l.uOffset) &&
           covers(l.vPlane, chromaRows, lastChroma + l.vOffset);
}

}  // namespace

YuvCoding yuvCodingOf(const QVideoFrameFormat& format) {
    YuvCoding coding;
    switch (format.colorSpace()) {
        case QVideoFrameFormat::ColorSpace_BT709:
            coding.matrix = YuvCoding::Matrix::bt709;
            break;
        case QVideoFrameFormat::ColorSpace_BT2020:
            coding.matrix = YuvCoding::Matrix::bt2020;
            break;
        // Any other colour space, named or not, is read as BT.601.
        default:
            coding.matrix = YuvCoding::Matrix::bt601;
            break;
    }
    coding.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    return coding;
}

bool isConvertedHere(const QVideoFrameFormat& format) {
    return layoutOf(format.pixelFormat()).has_value();
}

QImage convertYuvPlanes(const YuvPlanes& planes, const YuvCoding& coding) {
    const std::optional<Layout> layout = layoutOf(planes.format);
    // The size is checked first because planesCover's arithmetic presumes at least one row and one
    // column.
    if (!layout || planes.size.width() <= 0 || planes.size.height() <= 0) return {};
    if (!planesCover(planes, *layout)) return {};
    QImage out(planes.size, QImage::Format_RGB32);
    if (out.isNull()) return {};
    const Tables tables = tablesFor(coding, layout->depth);
    // These branches must mirror the steps set in layoutOf. A layout with steps that match none of
    // them would fall into a loop that reads the wrong samples.
    if (layout->wide) {
        if (layout->chromaStep == 2)
            convertRows<uint16_t, 1, 2>(planes, *layout, tables, out);
        else
            convertRows<uint16_t, 1, 1>(planes, *layout, tables, out);
    } else if (layout->lumaStep == 2) {
        convertRows<uint8_t, 2, 4>(planes, *layout, tables, out);
    } else if (layout->chromaStep == 2) {
        convertRows<uint8_t, 1, 2>(planes, *layout, tables, out);
    } else {
        convertRows<uint8_t, 1, 1>(planes, *layout, tables, out);
    }
    return out;
}

// The frame must stay mapped during the call, since the planes only point into it. The returned
// picture owns its pixels.
QImage convertYuvFrame(const QVideoFrame& mapped, const YuvCoding& coding) {
    YuvPlanes planes;
    planes.format = mapped.pixelFormat();
    planes.size = mapped.size();
    // YuvPlanes has room for three planes. One the frame lacks stays null, and planesCover refuses
    // it if the layout needs it.
    const int count = std::min(mapped.planeCount(), 3);
    for (int i = 0; i < count; ++i) {
        planes.data[size_t(i)] = mapped.bits(i);
        planes.bytesPerLine[size_t(i)] = mapped.bytesPerLine(i);
        planes.bytes[size_t(i)] = mapped.mappedBytes(i);
    }
    return convertYuvPlanes(planes, coding);
}

QImage videoFrameImage(const QVideoFrame& frame) {
    if (!frame.isValid()) return {};
    if (!isConvertedHere(frame.surfaceFormat())) return frame.toImage();
    // map() is not const, so a second handle to the frame is mapped.
    QVideoFrame readable = frame;
    if (!readable.map(QVideoFrame::ReadOnly)) return frame.toImage();
    QImage image = convertYuvFrame(readable, yuvCodingOf(readable.surfaceFormat()));
    // Unmapping comes before the null check so that the failing path releases the mapping too.
    readable.unmap();
    if (image.isNull()) return frame.toImage();
    // Qt's turn is clockwise; a mirrored frame is shown flipped left to right.
    if (frame.mirrored()) image = image.mirrored(true, false);
    // The turn follows the mirroring; swapped, a quarter turn would leave the flip on the other
    // axis. At 90 or 270 degrees a 64x32 frame becomes 32x64.
    if (frame.rotationAngle() != QVideoFrame::Rotation0)
        image = image.transformed(QTransform().rotate(int(frame.rotationAngle())));
    return image;
}

}  // namespace vantorel::players
