/*
 * Checks the argument builders in two ways: by comparing exact strings and lists, and by running
 * ffmpeg on paths full of special characters and looking at a pixel of the result. The string
 * cases pin down what the escaping produces, while the caption test shows that ffmpeg reads it
 * back as the same path. That test needs a working ffmpeg with libx264 and the ass filter.
 */
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <utility>

using namespace vantorel::media;

// Rounding comes before the split into fields: 59.9996 s becomes 60000 ms and so carries into the
// minutes, where rounding the seconds alone would print 60. Likewise 3599.9999 carries up to the
// hour, and -3 is clamped to zero.
TEST(FFmpegArguments, TimestampsNeverShowSixtySeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00.000"},         {3725.5, "01:02:05.500"}, {59.9, "00:00:59.900"},
        {3600, "01:00:00.000"},      {61.25, "00:01:01.250"},  {59.9996, "00:01:00.000"},
        {3599.9999, "01:00:00.000"}, {-3, "00:00:00.000"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatFFmpegTimestamp(seconds), text) << seconds;
}

// A colon is special to the first pass only, which writes \: and the second pass then doubles that
// backslash, giving \\: in the end. A quote is special to both, so it ends up behind three
// backslashes. The spaces in " lead/trail " differ for another reason: after the first pass the
// leading space sits behind a backslash and is no longer at the edge, while the trailing one still
// is and gets escaped again.
TEST(FFmpegArguments, EscapesFilterPathsTwice) {
    const std::pair<QString, QString> cases[] = {
        {"/tmp/c.ass", "/tmp/c.ass"},
        {"/tmp/a b/c:d.ass", "/tmp/a b/c\\\\:d.ass"},
        {"/tmp/it's/c.ass", "/tmp/it\\\\\\'s/c.ass"},
        {"/tmp/x=y/c.ass", "/tmp/x\\\\=y/c.ass"},
        {"C\\x", "C\\\\\\\\x"},
        {"/t/[a],b;c", "/t/\\[a\\]\\,b\\;c"},
        {" lead/trail ", "\\\\ lead/trail\\\\\\ "},
        {"/tmp/100%/é.ass", "/tmp/100%/é.ass"},
    };
    for (const auto& [path, escaped] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(filterGraphPath(path), escaped);
    }
    EXPECT_EQ(escapeFilterOptionValue("a:b'c=d\\e"), "a\\:b\\'c\\=d\\\\e");
    EXPECT_EQ(escapeFilterGraphText("a\\:b[c],d;e'f"), "a\\\\:b\\[c\\]\\,d\\;e\\'f");
}

namespace {

const RunPurpose kBurnPurpose{"Burning test captions", {}};

// A script whose one event is a white box over the whole 64 x 64 frame, drawn
// as a vector shape so no font is needed.
const char* kBoxScript =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 64\nPlayResY: 64\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, BackColour, "
    "Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV\n"
    "Style: Box,Sans,20,&H00FFFFFF,&H00FFFFFF,&H00000000,0,0,1,0,0,7,0,0,0\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Text\n"
    "Dialogue: 0,0:00:00.00,0:00:05.00,Box,{\\pos(0,0)\\p1}m 0 0 l 64 0 64 64 0 64{\\p0}\n";

}  // namespace

// Caption scripts and font folders in hostile folders burn for real: the
// escaped paths reach libass whole.
TEST(FFmpegArguments, HostileFolderPathsStillBurnCaptions) {
    // One special character per name shows which escape broke; the last name combines them to
    // catch interactions.
    const QString names[] = {
        "it's",
        "key=value",
        "a:b",
        "one,two",
        "semi;colon",
        "[brackets]",
        "back\\slash",
        "with space",
        "100%",
        "caf\u00e9 \u65e5\u672c",
        "all ':=,;[]\\% \u00e9",
    };
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = QDir(root.path()).filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString script = QDir(folder).filePath("captions.ass");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kBoxScript);
        // Closing flushes the script to disk before ffmpeg opens it.
        file.close();
        const QString video = QDir(folder).filePath("out.mp4");
        const QString frame = QDir(folder).filePath("frame.png");
        // The folder name goes through two options of one filter, so an unescaped colon or comma
        // would split the graph. The video and frame paths are separate arguments outside any
        // graph and must stay unescaped.
        const QString graph = "[0:v]ass=filename=" + filterGraphPath(script) +
                              ":fontsdir=" + filterGraphPath(folder) + "[v]";
        ASSERT_NO_THROW(runFFmpeg(
            kBurnPurpose, {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                           "color=c=black:s=64x64:r=25:d=1", "-filter_complex", graph, "-map",
                           "[v]", "-c:v", "libx264", "-pix_fmt", "yuv420p", video}));
        EXPECT_GT(QFileInfo(video).size(), 0);
        // 0.5 s lies inside both the one-second video and the box's event, which runs from 0 to 5
        // s.
        ASSERT_NO_THROW(runFFmpeg(kBurnPurpose, {"-y", "-loglevel", "error", "-ss", "0.5", "-i",
                                                 video, "-frames:v", "1", frame}));
        const QImage image(frame);
        ASSERT_FALSE(image.isNull());
        // White is 255; the margin down to 200 allows for lossy encoding and colour conversion.
        EXPECT_GT(qGray(image.pixel(32, 32)), 200);  // black without the burnt-in box
    }
}

TEST(FFmpegArguments, VoiceOverAndVolumeArguments) {
    EXPECT_EQ(volumeFilterArguments("in.mp4", "out.mp4", 1.001),
              (QStringList{"-i", "in.mp4", "-filter:a", "volume=1.0010", "-c:v", "copy", "-c:a",
                           "aac", "-b:a", "192k", "-y", "out.mp4"}));
    // A clip volume of 0 takes the voice-only branch, and an offset of 0 leaves out "-ss".
    const QStringList silent = voiceOverMixArguments("c.mp4", "v.m4a", "o.mp4", 0, 12.5, 0, 0.8);
    EXPECT_TRUE(silent.contains("[1:a]volume=0.8000,apad[aout]"));
    EXPECT_TRUE(silent.contains("-shortest"));
    // "-t" must stand before the voice's "-i" to limit the voice; placed before the first "-i" it
    // would shorten the clip.
    EXPECT_EQ(silent.mid(0, 6), (QStringList{"-i", "c.mp4", "-t", "12.500", "-i", "v.m4a"}));
    const QStringList mixed = voiceOverMixArguments("c.mp4", "v.m4a", "o.mp4", 1.5, 0, 0.5, 1);
    EXPECT_TRUE(
        mixed.contains("[0:a]volume=0.5000[a0];[1:a]volume=1.0000[a1];[a0][a1]amix=inputs=2:"
                       "duration=first:dropout_transition=0:normalize=0[aout]"));
    // In the mixed graph duration=first already ends the sound with the clip's own track.
    EXPECT_FALSE(mixed.contains("-shortest"));
}
