#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrameFormat>

#include <array>

class QVideoFrame;

// A player's decoded frame as the RGB picture the export makes of it.
//
// The exports, thumbnails and frame grabs are ffmpeg's: its scaler reads a
// frame's YUV samples with the frame's own matrix and range, and where the
// stream names none, with BT.601 at limited (video) range, whatever the
// picture's size. Qt's own conversion guesses otherwise and, drawn through the
// GPU, shifts the colours (a pure red gains green), so the preview would not
// show what the export saves. The YUV layouts a player hands on are converted
// here the way ffmpeg converts them; other frames are left to Qt.
namespace vantorel::players {

// How a frame's YUV samples code its colours.
struct YuvCoding {
    enum class Matrix { bt601, bt709, bt2020 };
    Matrix matrix = Matrix::bt601;
    bool fullRange = false;
    bool operator==(const YuvCoding&) const = default;
};

// The coding a frame names (its colour space and range), ffmpeg's defaults
// for what it leaves unnamed.
YuvCoding yuvCodingOf(const QVideoFrameFormat& format);

// Whether convertYuvFrame converts frames of this format's pixel layout:
// 8-bit planar 4:2:0 and 4:2:2 (YUV420P, YV12, YUV422P), NV12 and NV21,
// packed 4:2:2 (UYVY, YUYV) and the 10- and 16-bit forms (YUV420P10, P010,
// P016).
bool isConvertedHere(const QVideoFrameFormat& format);

// The samples of one picture: its layout, its size in pixels and, for each
// plane in the layout's order, where it starts, its bytes per row and its
// bytes in all.
struct YuvPlanes {
    QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Invalid;
    QSize size;
    std::array<const uchar*, 3> data{};
    std::array<qsizetype, 3> bytesPerLine{};
    std::array<qsizetype, 3> bytes{};
};

// The picture, RGB32, read with `coding`: each chroma sample stands for the
// pixels it covers. Null when the layout is not one of the above or the
// planes are too small for the picture.
QImage convertYuvPlanes(const YuvPlanes& planes, const YuvCoding& coding);
// The same of a frame mapped for reading.
QImage convertYuvFrame(const QVideoFrame& mapped, const YuvCoding& coding);

// The frame's picture in the export's colours, turned and mirrored as the
// frame says; frames of other layouts go through QVideoFrame::toImage().
// Null for an invalid frame.
QImage videoFrameImage(const QVideoFrame& frame);

}  // namespace vantorel::players
