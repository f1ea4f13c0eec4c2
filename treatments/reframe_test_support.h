#pragma once

#include "platform/image_frame.h"
#include "testing/media_fixtures.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

// Generated scenes for the reframing tests: the drawn face of the test
// fixtures composed onto a wall of its own colour with ffmpeg, so the
// detectors see what they would see in a talking-head video.
namespace vantorel::treatments::testscenes {

// The wall colour of testing::drawnFace().
inline const char* kWall = "0x3c785a";

inline QString facePicture(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("face.png"));
    if (!QFile::exists(path) && !testing::drawnFace().save(path, "PNG")) {
        ADD_FAILURE() << "could not write the face picture";
        return {};
    }
    return path;
}

inline QString render(const QString& path, const QStringList& arguments) {
    QString error;
    QStringList all{"-y", "-hide_banner", "-loglevel", "error"};
    all << arguments << "-c:v"
        << "libx264"
        << "-preset"
        << "ultrafast"
        << "-pix_fmt"
        << "yuv420p" << path;
    if (!testing::runFFmpeg(all, &error)) {
        ADD_FAILURE() << "ffmpeg scene failed: " << error.toStdString();
        return {};
    }
    return path;
}

// A face (a third of the height tall) gliding from the left edge to the right
// edge over `seconds`, with a quiet tone. H.264/AAC at 25 fps.
inline QString movingFaceVideo(const QString& folder, double seconds = 4.0, int width = 1280,
                               int height = 720) {
    const QString face = facePicture(folder);
    if (face.isEmpty()) return {};
    const QString d = QString::number(seconds);
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    return render(QDir(folder).filePath(QStringLiteral("moving_face.mp4")),
                  {"-f",
                   "lavfi",
                   "-i",
                   QStringLiteral("color=c=%1:s=%2:r=25:d=%3").arg(kWall, size, d),
                   "-loop",
                   "1",
                   "-framerate",
                   "25",
                   "-i",
                   face,
                   "-f",
                   "lavfi",
                   "-i",
                   QStringLiteral("sine=frequency=330:duration=%1").arg(d),
                   "-filter_complex",
                   QStringLiteral("[1:v]scale=-2:%1[f];[0:v][f]overlay=x='(W-w)*t/%2':y=(H-h)/2:"
                                  "shortest=1[v]")
                       .arg(height * 2 / 3)
                       .arg(d),
                   "-map",
                   "[v]",
                   "-map",
                   "2:a",
                   "-c:a",
                   "aac",
                   "-t",
                   d});
}

// Two still faces, one centred at a quarter of the width, one at three
// quarters. No sound.
inline QString twoFacesVideo(const QString& folder, double seconds = 3.0, int width = 1280,
                             int height = 720) {
    const QString face = facePicture(folder);
    if (face.isEmpty()) return {};
    const QString d = QString::number(seconds);
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    const int faceH = height / 2;
    return render(
        QDir(folder).filePath(QStringLiteral("two_faces_%1x%2.mp4").arg(width).arg(height)),
        {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=%2:r=25:d=%3").arg(kWall, size, d),
         "-loop", "1", "-framerate", "25", "-i", face, "-filter_complex",
         QStringLiteral("[1:v]scale=-2:%1,split[f1][f2];[0:v][f1]overlay=x=W/4-w/2:y=(H-h)/2:"
                        "shortest=1[l];[l][f2]overlay=x=3*W/4-w/2:y=(H-h)/2:shortest=1[v]")
             .arg(faceH),
         "-map", "[v]", "-t", d});
}

// A face standing left of centre for `cutAt` seconds, then a cut to a
// differently coloured room with the face right of centre, until `seconds`.
inline QString cutFaceVideo(const QString& folder, double cutAt, double seconds) {
    const QString face = facePicture(folder);
    if (face.isEmpty()) return {};
    const QString a = QString::number(cutAt);
    const QString b = QString::number(seconds - cutAt);
    return render(
        QDir(folder).filePath(QStringLiteral("cut_face.mp4")),
        {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=1280x720:r=25:d=%2").arg(kWall, a), "-f",
         "lavfi", "-i", QStringLiteral("testsrc2=s=1280x720:r=25:d=%1").arg(b), "-loop", "1",
         "-framerate", "25", "-i", face, "-filter_complex",
         "[2:v]scale=-2:360,split[f1][f2];[0:v][f1]overlay=x=W/5-w/2:y=(H-h)/2:shortest=1[s1];"
         "[1:v][f2]overlay=x=4*W/5-w/2:y=(H-h)/2:shortest=1[s2];[s1][s2]concat=n=2:v=1:a=0[v]",
         "-map", "[v]"});
}

inline platform::ImageFrame frameOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_BGR888);
    platform::ImageFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.pixels.resize(frame.byteCount());
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame.pixels.data() + std::size_t(y) * std::size_t(frame.width) * 3,
                    image.constScanLine(y), std::size_t(frame.width) * 3);
    }
    return frame;
}

}  // namespace vantorel::treatments::testscenes
