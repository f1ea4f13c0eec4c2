/*
 * Makes small test videos and sounds by running ffmpeg on its built-in lavfi sources or on a drawn
 * picture. Each function builds an argument list and hands it to one shared runner, which adds the
 * common options and the output path. Where a file is made in two stages, a failure in the first
 * returns early. File names are fixed within the folder, so a second call with the same folder
 * overwrites the first result.
 */
#include "analysis/scan_test_media.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace vantorel::analysis::testmedia {

namespace {

// The path goes last because ffmpeg takes the trailing argument as its output, and -y keeps it
// from asking before it overwrites. ADD_FAILURE marks the test as failed but does not stop it, so
// the caller has to check for the empty string.
QString run(const QString& path, const QStringList& args) {
    QString error;
    QStringList all{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                    QStringLiteral("-loglevel"), QStringLiteral("error")};
    all << args << path;
    if (!vantorel::testing::runFFmpeg(all, &error)) {
        ADD_FAILURE() << "ffmpeg failed: " << error.toStdString();
        return {};
    }
    return path;
}

// yuv420p is set explicitly because some sources deliver other pixel formats, and libx264 could
// then write a variant that many decoders do not accept.
const QStringList kEncode{QStringLiteral("-c:v"),     QStringLiteral("libx264"),
                          QStringLiteral("-preset"),  QStringLiteral("ultrafast"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};

}  // namespace

QString scenesVideo(const QString& folder) {
    // The random sources have a fixed seed, so the pictures are the same on each run.
    const QStringList sources{
        QStringLiteral("testsrc2=s=320x240:r=10"), QStringLiteral("mandelbrot=s=320x240:r=10"),
        QStringLiteral(
            "life=s=320x240:r=10:mold=10:ratio=0.3:seed=7:death_color=#202040:life_color=#e0d060"),
        QStringLiteral("smptebars=s=320x240:r=10"),
        QStringLiteral("cellauto=s=320x240:r=10:rule=110:seed=7")};
    QStringList args;
    QString graph;
    for (int i = 0; i < sources.size(); ++i) {
        // Options placed before -i apply to that input: -t 4 ends each source after 4 s. This is
        // what puts the cuts at 4, 8, 12 and 16 s, as these sources have no end of their own.
        args << QStringLiteral("-t") << QStringLiteral("4") << QStringLiteral("-f")
             << QStringLiteral("lavfi") << QStringLiteral("-i") << sources[i];
        // arg(i) fills both %1 marks, giving "[0:v]...[v0];" for the first source. The concat
        // filter needs inputs that agree in size and pixel shape, so format, aspect and frame rate
        // are made equal here.
        graph += QStringLiteral("[%1:v]format=yuv420p,setsar=1,fps=10[v%1];").arg(i);
    }
    // concat joins its inputs in the order of these labels, so they are listed after all the
    // chains have been defined.
    for (int i = 0; i < sources.size(); ++i) graph += QStringLiteral("[v%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=1:a=0[out]").arg(sources.size());
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
         << QStringLiteral("[out]") << kEncode;
    return run(QDir(folder).filePath(QStringLiteral("scenes.mp4")), args);
}

QString movingBoxVideo(const QString& folder) {
    // The box sits at x = 20 until 3 s, then moves 60 pixels a second and reaches 20 + 180 = 200
    // at 6 s, where it stays. The last branch adds the same 180, so there is no jump at the end of
    // the movement. The quotes protect the commas of the expression from the filter parser.
    QStringList args{
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("color=c=gray:s=320x240:r=10:d=9"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("color=c=red:s=60x60:r=10:d=9"),
        QStringLiteral("-filter_complex"),
        QStringLiteral("[0][1]overlay=x='20+if(between(t,3,6),(t-3)*60,if(gt(t,6),180,0))':y=90")};
    args << kEncode;
    return run(QDir(folder).filePath(QStringLiteral("moving_box.mp4")), args);
}

QString loudnessVideo(const QString& folder) {
    // The amplitude of the 440 Hz tone is 0.8 from 4 s to 6 s and 0.05 elsewhere, a factor of 16.
    // The commas carry backslashes because a bare comma would end the filter in the graph syntax.
    QStringList args{
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("testsrc2=s=320x240:r=10:d=10"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral(
            "aevalsrc=exprs=if(between(t\\,4\\,6)\\,0.8\\,0.05)*sin(2*PI*440*t):s=44100:d=10")};
    args << kEncode << QStringLiteral("-c:a") << QStringLiteral("aac")
         << QStringLiteral("-shortest");
    return run(QDir(folder).filePath(QStringLiteral("loudness.mp4")), args);
}

// The picture and the video are named after the face flag, so both variants can be made in one
// folder without replacing each other.
QString faceVideo(const QString& folder, bool face, double seconds) {
    const QString image =
        QDir(folder).filePath(face ? QStringLiteral("face.png") : QStringLiteral("wall.png"));
    if (!vantorel::testing::drawnFace(face).save(image)) {
        ADD_FAILURE() << "could not write the face picture";
        return {};
    }
    // -loop 1 repeats the picture without end, so -t has to stand before -i to limit it.
    QStringList args{QStringLiteral("-loop"),      QStringLiteral("1"),
                     QStringLiteral("-framerate"), QStringLiteral("10"),
                     QStringLiteral("-t"),         QString::number(seconds),
                     QStringLiteral("-i"),         image};
    args << kEncode;
    return run(
        QDir(folder).filePath(face ? QStringLiteral("face.mp4") : QStringLiteral("wall.mp4")),
        args);
}

// Encodes a plain video first, then copies the stream and adds the rotation as metadata only. The
// coded pictures stay 320×240, so a reader has to take the turn from the metadata.
QString rotatedVideo(const QString& folder) {
    const QString plain = QDir(folder).filePath(QStringLiteral("plain.mp4"));
    QStringList make{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=s=320x240:r=10:d=2")};
    make << kEncode;
    if (run(plain, make).isEmpty()) return {};
    return run(QDir(folder).filePath(QStringLiteral("rotated.mp4")),
               {QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")});
}

// The name comes without its extension. No -t is added, so the source text itself must set a
// duration or ffmpeg would not finish.
QString soundFile(const QString& folder, const QString& name, const QString& lavfiSource) {
    return run(QDir(folder).filePath(name + QStringLiteral(".wav")),
               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), lavfiSource});
}

}  // namespace vantorel::analysis::testmedia
