#include "players/video_frame_image.h"

#include "players/video_frame_hook.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace vantorel::players {
namespace {

using Matrix = YuvCoding::Matrix;

// Two readings of the same samples agree this closely: the scalers round
// differently, and ffmpeg's 10-bit path dithers.
constexpr int kFewLevels = 4;

// How far apart two pictures are where the reference is flat: the worst
// channel difference over the pixels whose 5×5 neighbourhood in `reference`
// holds one colour (within 2 levels), so that the chroma filtering of a
// colour's edge, which differs between scalers, is not what is measured.
struct FlatDifference {
    int worst = 0;
    double flatShare = 0.0;  // of the picture's pixels
};

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

FlatDifference flatDifference(const QImage& shownImage, const QImage& referenceImage) {
    const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
    const QImage reference = referenceImage.convertToFormat(QImage::Format_RGB32);
    FlatDifference d;
    if (shown.size() != reference.size() || shown.isNull()) {
        d.worst = 255;
        return d;
    }
    int flat = 0;
    for (int y = 2; y < reference.height() - 2; ++y) {
        for (int x = 2; x < reference.width() - 2; ++x) {
            const QRgb centre = reference.pixel(x, y);
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy)
                for (int dx = -2; dx <= 2 && uniform; ++dx)
                    uniform = channelDistance(reference.pixel(x + dx, y + dy), centre) <= 2;
            if (!uniform) continue;
            ++flat;
            d.worst = std::max(d.worst, channelDistance(shown.pixel(x, y), centre));
        }
    }
    d.flatShare = double(flat) / double(reference.width() * reference.height());
    return d;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of each plane of ffmpeg's raw (unpadded) layouts: bytes per row
// and rows, in ffmpeg's plane order.
struct PlaneShape {
    int rowBytes;
    int rows;
};

std::vector<PlaneShape> rawPlanes(const QString& pixFmt, int w, int h) {
    if (pixFmt == "yuv420p") return {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}};
    if (pixFmt == "yuv422p") return {{w, h}, {w / 2, h}, {w / 2, h}};
    if (pixFmt == "nv12" || pixFmt == "nv21") return {{w, h}, {w, h / 2}};
    if (pixFmt == "uyvy422" || pixFmt == "yuyv422") return {{2 * w, h}};
    if (pixFmt == "yuv420p10le") return {{2 * w, h}, {w, h / 2}, {w, h / 2}};
    if (pixFmt == "p010le" || pixFmt == "p016le") return {{2 * w, h}, {2 * w, h / 2}};
    return {};
}

// The planes of ffmpeg's raw picture in `raw`, as `format` orders them
// (`order`: ffmpeg's plane index for each of the format's planes); no
// planes when the picture's size does not match.
YuvPlanes planesOfRaw(const QByteArray& raw, const QString& pixFmt, QSize size,
                      QVideoFrameFormat::PixelFormat format, const std::vector<int>& order) {
    const std::vector<PlaneShape> shapes = rawPlanes(pixFmt, size.width(), size.height());
    std::vector<qsizetype> starts;
    qsizetype at = 0;
    for (const PlaneShape& p : shapes) {
        starts.push_back(at);
        at += qsizetype(p.rowBytes) * p.rows;
    }
    YuvPlanes planes;
    if (shapes.empty() || raw.size() != at) return planes;
    planes.format = format;
    planes.size = size;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = size_t(order[i]);
        planes.data[i] = reinterpret_cast<const uchar*>(raw.constData()) + starts[from];
        planes.bytesPerLine[i] = shapes[from].rowBytes;
        planes.bytes[i] = qsizetype(shapes[from].rowBytes) * shapes[from].rows;
    }
    return planes;
}

const char* matrixName(Matrix m) {
    switch (m) {
        case Matrix::bt709:
            return "bt709";
        case Matrix::bt2020:
            return "bt2020";
        default:
            return "bt601";
    }
}

// Colour bars coded by ffmpeg in each layout a player hands on, with each
// matrix and range, read back here: the picture is ffmpeg's own reading of
// the same samples, within a few levels. Read with the other matrix it is
// far off, so the comparison sees a wrong reading.
TEST(VideoFrameImageTest, ReadsEveryLayoutAndCodingAsFfmpegDoes) {
    const struct {
        const char* pixFmt;
        QVideoFrameFormat::PixelFormat format;
        std::vector<int> order;
        Matrix matrix;
        bool fullRange;
    } cases[] = {
        {"yuv420p", QVideoFrameFormat::Format_YUV420P, {0, 1, 2}, Matrix::bt601, false},
        {"yuv420p", QVideoFrameFormat::Format_YUV420P, {0, 1, 2}, Matrix::bt709, false},
        {"yuv420p", QVideoFrameFormat::Format_YUV420P, {0, 1, 2}, Matrix::bt601, true},
        {"yuv420p", QVideoFrameFormat::Format_YUV420P, {0, 1, 2}, Matrix::bt709, true},
        {"yuv420p", QVideoFrameFormat::Format_YUV420P, {0, 1, 2}, Matrix::bt2020, false},
        {"yuv420p", QVideoFrameFormat::Format_YV12, {0, 2, 1}, Matrix::bt709, false},
        {"yuv422p", QVideoFrameFormat::Format_YUV422P, {0, 1, 2}, Matrix::bt709, false},
        {"nv12", QVideoFrameFormat::Format_NV12, {0, 1}, Matrix::bt601, false},
        {"nv12", QVideoFrameFormat::Format_NV12, {0, 1}, Matrix::bt709, false},
        {"nv21", QVideoFrameFormat::Format_NV21, {0, 1}, Matrix::bt709, false},
        {"uyvy422", QVideoFrameFormat::Format_UYVY, {0}, Matrix::bt601, false},
        {"yuyv422", QVideoFrameFormat::Format_YUYV, {0}, Matrix::bt709, false},
        {"yuv420p10le", QVideoFrameFormat::Format_YUV420P10, {0, 1, 2}, Matrix::bt709, false},
        {"yuv420p10le", QVideoFrameFormat::Format_YUV420P10, {0, 1, 2}, Matrix::bt601, true},
        {"p010le", QVideoFrameFormat::Format_P010, {0, 1}, Matrix::bt709, false},
        {"p016le", QVideoFrameFormat::Format_P016, {0, 1}, Matrix::bt2020, false},
    };
    QTemporaryDir dir;
    const QSize size(224, 128);
    for (const auto& c : cases) {
        const QString coding =
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(c.pixFmt), QLatin1String(matrixName(c.matrix)),
                     c.fullRange ? "pc" : "tv");
        SCOPED_TRACE(coding.toStdString() +
                     (c.format == QVideoFrameFormat::Format_YV12 ? " yv12" : ""));
        const QString range = c.fullRange ? "pc" : "tv";
        const QString raw = dir.filePath("picture.yuv");
        const QString rgb = dir.filePath("picture.rgb");
        ASSERT_TRUE(testing::runFFmpeg(
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("smptehdbars=size=%1x%2").arg(size.width()).arg(size.height()),
             "-frames:v", "1", "-vf",
             QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3")
                 .arg(QLatin1String(matrixName(c.matrix)), range, QLatin1String(c.pixFmt)),
             "-f", "rawvideo", raw}));
        ASSERT_TRUE(testing::runFFmpeg(
            {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", c.pixFmt, "-s",
             QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i", raw, "-vf",
             QStringLiteral("scale=in_color_matrix=%1:in_range=%2,format=rgb24")
                 .arg(QLatin1String(matrixName(c.matrix)), range),
             "-f", "rawvideo", rgb}));
        const QByteArray rgbBytes = readAll(rgb);
        ASSERT_EQ(rgbBytes.size(), size.width() * size.height() * 3);
        const QImage reference =
            QImage(reinterpret_cast<const uchar*>(rgbBytes.constData()), size.width(),
                   size.height(), size.width() * 3, QImage::Format_RGB888)
                .copy();

        const QByteArray samples = readAll(raw);
        const YuvPlanes planes = planesOfRaw(samples, c.pixFmt, size, c.format, c.order);
        ASSERT_EQ(planes.size, size);
        const QImage converted = convertYuvPlanes(planes, {c.matrix, c.fullRange});
        const Matrix other = c.matrix == Matrix::bt601 ? Matrix::bt709 : Matrix::bt601;
        const QImage misread = convertYuvPlanes(planes, {other, c.fullRange});
        ASSERT_FALSE(converted.isNull());
        const FlatDifference d = flatDifference(converted, reference);
        EXPECT_GT(d.flatShare, 0.5);
        EXPECT_LE(d.worst, kFewLevels);
        EXPECT_GT(flatDifference(misread, reference).worst, 10);
    }
}

// The frame's own tags choose the reading; what it leaves unnamed is read as
// ffmpeg reads it, BT.601 at video range, at every size.
TEST(VideoFrameImageTest, TheFramesTagsChooseTheMatrixAndRange) {
    const struct {
        QSize size;
        QVideoFrameFormat::ColorSpace space;
        QVideoFrameFormat::ColorRange range;
        YuvCoding coding;
    } cases[] = {
        {{640, 360},
         QVideoFrameFormat::ColorSpace_Undefined,
         QVideoFrameFormat::ColorRange_Unknown,
         {Matrix::bt601, false}},
        {{1920, 1080},
         QVideoFrameFormat::ColorSpace_Undefined,
         QVideoFrameFormat::ColorRange_Unknown,
         {Matrix::bt601, false}},
        {{1920, 1080},
         QVideoFrameFormat::ColorSpace_BT709,
         QVideoFrameFormat::ColorRange_Video,
         {Matrix::bt709, false}},
        {{640, 360},
         QVideoFrameFormat::ColorSpace_BT709,
         QVideoFrameFormat::ColorRange_Unknown,
         {Matrix::bt709, false}},
        {{1920, 1080},
         QVideoFrameFormat::ColorSpace_BT601,
         QVideoFrameFormat::ColorRange_Full,
         {Matrix::bt601, true}},
        {{3840, 2160},
         QVideoFrameFormat::ColorSpace_BT2020,
         QVideoFrameFormat::ColorRange_Video,
         {Matrix::bt2020, false}},
        {{640, 360},
         QVideoFrameFormat::ColorSpace_AdobeRgb,
         QVideoFrameFormat::ColorRange_Full,
         {Matrix::bt601, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height() << " space "
                                          << int(c.space) << " range " << int(c.range));
        QVideoFrameFormat format(c.size, QVideoFrameFormat::Format_YUV420P);
        format.setColorSpace(c.space);
        format.setColorRange(c.range);
        EXPECT_EQ(yuvCodingOf(format), c.coding);
    }
}

// A frame a backend marks as turned or mirrored is shown so; a layout not
// converted here is still shown, as Qt converts it.
TEST(VideoFrameImageTest, TurnsMirrorsAndFallsBackAsTheFrameSays) {
    const QSize size(64, 32);
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_NV12));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Left half white, right half black; chroma neutral.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = x < size.width() / 2 ? 235 : 16;
    for (int y = 0; y < size.height() / 2; ++y)
        std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(size.width()));
    frame.unmap();
    const struct {
        QVideoFrame::RotationAngle angle;
        bool mirrored;
        QSize shown;
        QPoint white;  // a pixel that shows the white half
    } cases[] = {
        {QVideoFrame::Rotation0, false, {64, 32}, {2, 16}},
        {QVideoFrame::Rotation0, true, {64, 32}, {61, 16}},
        {QVideoFrame::Rotation90, false, {32, 64}, {16, 2}},
        {QVideoFrame::Rotation180, false, {64, 32}, {61, 16}},
        {QVideoFrame::Rotation270, false, {32, 64}, {16, 61}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.angle) << (c.mirrored ? " mirrored" : ""));
        QVideoFrame marked = frame;
        marked.setRotationAngle(c.angle);
        marked.setMirrored(c.mirrored);
        const QImage image = videoFrameImage(marked);
        ASSERT_EQ(image.size(), c.shown);
        EXPECT_EQ(image.pixel(c.white), qRgb(255, 255, 255));
        const QPoint opposite(c.shown.width() - 1 - c.white.x(),
                              c.shown.height() - 1 - c.white.y());
        EXPECT_EQ(image.pixel(opposite), qRgb(0, 0, 0));
    }

    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    QVideoFrame rgbFrame(QVideoFrameFormat(
        size, QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_ARGB32)));
    EXPECT_FALSE(isConvertedHere(rgbFrame.surfaceFormat()));
    ASSERT_TRUE(rgbFrame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(rgbFrame.bits(0) + y * rgbFrame.bytesPerLine(0), picture.constScanLine(y),
                    size_t(picture.bytesPerLine()));
    rgbFrame.unmap();
    const QImage shown = videoFrameImage(rgbFrame);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(32, 16), QColor(10, 200, 30));
    EXPECT_TRUE(videoFrameImage(QVideoFrame()).isNull());
}

// A played colour-bar clip shows, frame by frame through the hook, the
// colours ffmpeg reads from it (as the thumbnails and the export do), for a
// file that names no coding and for one tagged BT.709, below and at HD, and
// for full range and 10-bit pictures.
TEST(VideoFrameImageTest, APlayedClipShowsTheColoursFfmpegReadsFromIt) {
    const QStringList bt709 = {"-vf",
                               "scale=out_color_matrix=bt709:out_range=tv",
                               "-colorspace",
                               "bt709",
                               "-color_primaries",
                               "bt709",
                               "-color_trc",
                               "bt709"};
    const struct {
        const char* name;
        QSize size;
        QStringList arguments;
        QVideoFrameFormat::ColorSpace space;  // as the frames arrive
    } cases[] = {
        {"untagged 640x360", {640, 360}, {}, QVideoFrameFormat::ColorSpace_Undefined},
        {"untagged 1280x720", {1280, 720}, {}, QVideoFrameFormat::ColorSpace_Undefined},
        {"BT.709 640x360", {640, 360}, bt709, QVideoFrameFormat::ColorSpace_BT709},
        {"BT.709 1280x720", {1280, 720}, bt709, QVideoFrameFormat::ColorSpace_BT709},
        {"full range",
         {640, 360},
         {"-pix_fmt", "yuvj420p"},
         QVideoFrameFormat::ColorSpace_Undefined},
        {"10-bit BT.709",
         {640, 360},
         QStringList(bt709) << "-pix_fmt"
                            << "yuv420p10le",
         QVideoFrameFormat::ColorSpace_BT709},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::VideoFixture spec;
        spec.seconds = 1.0;
        spec.width = c.size.width();
        spec.height = c.size.height();
        spec.withAudio = false;
        spec.pattern = QStringLiteral("smptehdbars");
        // Every frame a key frame: whichever frame the player shows first holds
        // the very samples of the first.
        spec.outputArguments = QStringList(c.arguments) << "-g"
                                                        << "1";
        const QString video = testing::makeVideo(dir.filePath(QString("%1.mp4").arg(c.name)), spec);
        ASSERT_FALSE(video.isEmpty());
        const QImage reference = testing::grabFrame(video, 0.0);
        ASSERT_EQ(reference.size(), c.size);

        QMediaPlayer player;
        VideoFrameHook hook;
        hook.attach(&player);
        // Written on the renderer's thread.
        std::atomic<int> seenSpace{-1};
        QObject::connect(
            hook.sink(), &QVideoSink::videoFrameChanged, &hook,
            [&seenSpace](const QVideoFrame& frame) {
                if (frame.isValid()) seenSpace = int(frame.surfaceFormat().colorSpace());
            },
            Qt::DirectConnection);
        player.setSource(QUrl::fromLocalFile(video));
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hook.hasFrame(); }, 15000))
            << player.errorString().toStdString();
        player.stop();
        EXPECT_EQ(seenSpace.load(), int(c.space));
        const FlatDifference d = flatDifference(hook.currentFrame(), reference);
        EXPECT_GT(d.flatShare, 0.5);
        EXPECT_LE(d.worst, kFewLevels);
    }
}

}  // namespace
}  // namespace vantorel::players
