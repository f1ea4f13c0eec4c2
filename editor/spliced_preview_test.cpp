#include "editor/spliced_preview.h"

#include <gtest/gtest.h>

namespace vantorel::editor {
namespace {

media::MediaInfo described(double picture, double sound, double rate, int width = 1920,
                           int height = 1080) {
    media::MediaInfo info;
    info.hasVideo = true;
    info.hasAudio = sound > 0.0;
    info.width = width;
    info.height = height;
    info.frameRate = rate;
    info.videoDuration = picture;
    info.audioDuration = sound;
    info.duration = std::max(picture, sound);
    return info;
}

// The preview reads the media as every export reads a source: a seek that
// keeps the frame on show at the clip's start, each frame held until the
// next at the preview's rate, the last one held under sound that runs on;
// picture and sound are cut in the graph at the last kept moment, and the
// kept stretches are taken from that read.
TEST(SplicedPreview, ReadsThePictureOnShowFromTheClipsStart) {
    const QString held =
        "[0:v]fps=30:round=down,%1trim=start=0,setpts=PTS-STARTPTS,"
        "trim=duration=%2[vsrc]";
    const QString sound = "[0:a]atrim=start=0,asetpts=PTS-STARTPTS,atrim=duration=%1[asrc]";
    const struct {
        const char* name;
        media::MediaInfo info;
        double clipStart;
        std::vector<TimeRange> kept;
        QStringList seek;
        QStringList read;
        QString size;
    } cases[] = {
        {"slides, one frame a minute",
         described(120.02, 120.0, 1.0 / 60),
         50.0,
         {{1.0, 5.0}, {12.0, 15.0}},
         {"-noaccurate_seek", "-ss", "00:00:50.000"},
         {held.arg("", "15.000000"), sound.arg("15.000000")},
         "640:360"},
        {"from the media's start, a camera's 25 fps",
         described(30.0, 30.0, 25, 320, 240),
         0.0,
         {{0.5, 2.0}},
         {},
         {held.arg("", "2.000000"), sound.arg("2.000000")},
         "320:240"},
        {"past the end of a picture that stops at 5 s under 10 s of sound",
         described(5.0, 10.0, 30),
         4.0,
         {{0.0, 1.0}, {3.0, 4.5}},
         {"-noaccurate_seek", "-ss", "00:00:04.000"},
         {held.arg("tpad=stop_mode=clone:stop_duration=3.500000,", "4.500000"),
          sound.arg("4.500000")},
         "640:360"},
        {"no sound",
         described(8.0, 0.0, 30),
         2.5,
         {{0.0, 1.0}},
         {"-noaccurate_seek", "-ss", "00:00:02.500"},
         {held.arg("", "1.000000")},
         "640:360"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args =
            splicedPreviewArguments("/media/talk.mp4", c.info, c.clipStart, c.kept, "/out.mp4");
        ASSERT_GE(args.size(), c.seek.size() + 4);
        EXPECT_EQ(args.mid(0, c.seek.size()), c.seek);
        EXPECT_EQ(args.mid(c.seek.size(), 3),
                  QStringList({"-i", "/media/talk.mp4", "-filter_complex"}));
        EXPECT_EQ(args.count("-i"), 1);
        EXPECT_FALSE(args.contains("-t")) << "the read is cut in the graph";
        EXPECT_EQ(args.count("-ss"), c.seek.isEmpty() ? 0 : 1);

        const QStringList chains = args[c.seek.size() + 3].split(';');
        EXPECT_EQ(chains.mid(0, c.read.size()), c.read);
        // Only the read takes the input; the stretches are cut from it.
        const QStringList rest = chains.mid(c.read.size());
        EXPECT_TRUE(rest.filter("[0:v]").isEmpty() && rest.filter("[0:a]").isEmpty())
            << rest.join(';').toStdString();
        EXPECT_TRUE(rest.front().startsWith(QStringLiteral("[vsrc]split=%1").arg(c.kept.size())));
        EXPECT_EQ(rest.filter("[asrc]asplit").size(), c.info.hasAudio ? 1 : 0);
        EXPECT_EQ(rest.back(), "[vcat]scale=" + c.size +
                                   ":force_original_aspect_ratio=decrease,pad=" + c.size +
                                   ":(ow-iw)/2:(oh-ih)/2:color=black[vid]");

        const qsizetype map = args.indexOf("-map");
        ASSERT_GT(map, 0);
        EXPECT_EQ(args[map + 1], "[vid]");
        EXPECT_EQ(args.contains("[acat]"), c.info.hasAudio);
        const qsizetype rate = args.indexOf("-r");
        ASSERT_GT(rate, 0);
        EXPECT_EQ(args[rate + 1], "30");
        EXPECT_EQ(args.mid(args.size() - 2), QStringList({"-y", "/out.mp4"}));
    }
}

}  // namespace
}  // namespace vantorel::editor
