// The plan every export reads a source's picture by: how long its last frame
// is held, at what rate, and the filter text ffmpeg is handed.
#include "media/held_picture.h"

#include <gtest/gtest.h>

namespace vantorel::media {
namespace {

// The stream flags follow from the lengths, so a 0 for picture or sound stands for a source
// without that stream. No row can describe a stream that is present but has no known length.
MediaInfo lasting(double picture, double sound, double file, double rate = 25.0) {
    MediaInfo info;
    info.hasVideo = picture > 0.0;
    info.hasAudio = sound > 0.0;
    info.videoDuration = picture;
    info.audioDuration = sound;
    info.duration = file;
    info.frameRate = rate;
    return info;
}

}  // namespace

// Each row goes through heldSourceEnd() and planHeldPicture() with the same MediaInfo. With 0.2 s
// of picture under 20 s of sound and a read to 10 s, the read ends at min(10, 20) = 10 and the
// hold is 10 - 0.2 = 9.8 s. Sound of 2.08 s over a 2 s picture is within the 0.25 s padding, so
// the source ends at 2 and nothing is held.
TEST(HeldPicture, TheLastFrameIsHeldAsLongAsTheSourceLasts) {
    const struct {
        const char* name;
        MediaInfo info;
        double end;  // of the read, in seconds of the source; 0: the whole source
        // 0 leaves the choice to the source: its own rate if that lies within 10 to 120, else 30,
        // which is why the slide at 1/60 expects 30. A rate above 0 wins over the source's 25.
        double exportRate;
        double sourceEnd, hold, rate;
    } cases[] = {
        {"picture and sound alike", lasting(10, 10, 10), 8, 0, 10, 0, 25},
        {"6 frames over 20 s of talk, a 10-s clip", lasting(0.2, 20, 20), 10, 0, 20, 9.8, 25},
        {"6 frames over 20 s, the whole file", lasting(0.2, 20, 20), 0, 0, 20, 19.8, 25},
        {"the picture stops half-way", lasting(5, 10, 10), 9, 30, 10, 4, 30},
        {"a clip past the source's end", lasting(1, 10, 10), 14, 0, 10, 9, 25},
        {"a clip before the picture's end", lasting(5, 10, 10), 4, 0, 10, 0, 25},
        {"the sound only padded by its encoder", lasting(2, 2.08, 2.08), 0, 0, 2, 0, 25},
        {"a picture longer than its sound", lasting(30, 10, 30), 15, 0, 30, 0, 25},
        {"no sound", lasting(4, 0, 4), 0, 0, 4, 0, 25},
        {"a slide's rate is no camera's", lasting(120, 120, 120, 1.0 / 60), 0, 0, 120, 0, 30},
        {"NTSC rate kept", lasting(3, 3, 3, 30000.0 / 1001), 0, 0, 3, 0, 30000.0 / 1001},
        {"unknown picture length: nothing held", lasting(0, 10, 0), 0, 0, 10, 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source's end takes no account of where the read stops: the row read to 8 s still
        // expects 10.
        EXPECT_NEAR(heldSourceEnd(c.info), c.sourceEnd, 1e-9);
        const HeldPicture plan = planHeldPicture(c.info, c.end, c.exportRate);
        // Compared with a tolerance because differences such as 10 - 0.2 are not exact in binary.
        EXPECT_NEAR(plan.holdSeconds, c.hold, 1e-9);
        EXPECT_NEAR(plan.rate, c.rate, 1e-9);
    }
}

TEST(HeldPicture, FfmpegIsHandedTheSeekThatKeepsTheShownFrame) {
    // A start of 0.0005 s or less yields no options at all, not a seek to zero.
    EXPECT_EQ(heldPictureSeek(0.0), QStringList{});
    EXPECT_EQ(heldPictureSeek(62.25), (QStringList{"-noaccurate_seek", "-ss", "00:01:02.250"}));
    EXPECT_EQ(heldPictureFilters({30.0, 0.0}),
              "fps=30:round=down,trim=start=0,setpts=PTS-STARTPTS");
    // 24000/1001 times 1.001 rounds to 24, which gives the exact fraction back. The tpad step
    // appears only for a hold above 0, written with six decimals.
    EXPECT_EQ(heldPictureFilters({24000.0 / 1001, 4.8}),
              "fps=24000/1001:round=down,tpad=stop_mode=clone:stop_duration=4.800000,trim=start=0,"
              "setpts=PTS-STARTPTS");
    EXPECT_EQ(seekedSoundFilters(), "atrim=start=0,asetpts=PTS-STARTPTS");
    // A read of a few frames ends its graph after them; a whole picture ends
    // where the source does, its frames keeping their own times.
    const struct {
        const char* name;
        QString filters;
        const char* text;
    } ended[] = {
        {"one frame", heldFramesFilters({30.0, 0.0}, 1),
         "fps=30:round=down,trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=1"},
        {"one frame of a held picture", heldFramesFilters({30.0, 59.96}, 1),
         "fps=30:round=down,tpad=stop_mode=clone:stop_duration=59.960000,trim=start=0,"
         "setpts=PTS-STARTPTS,trim=end_frame=1"},
        {"twelve frames", heldFramesFilters({25.0, 0.0}, 12),
         "fps=25:round=down,trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=12"},
        {"no frames asked: one", heldFramesFilters({30.0, 0.0}, 0),
         "fps=30:round=down,trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=1"},
        {"a whole picture held to the source's end", heldWholePictureFilters({30.0, 59.96}, 120.0),
         "fps=30:round=down,tpad=stop_mode=clone:stop_duration=59.960000,trim=end=120.000000"},
        {"a whole picture as long as its source", heldWholePictureFilters({60.0, 0.0}, 12.5),
         "fps=60:round=down,trim=end=12.500000"},
        {"a whole picture of unknown length", heldWholePictureFilters({30.0, 0.0}, 0.0),
         "fps=30:round=down"},
    };
    for (const auto& e : ended) EXPECT_EQ(e.filters, e.text) << e.name;
    const struct {
        double rate;
        const char* text;
    } rates[] = {
        {30, "30"},     {25, "25"}, {30000.0 / 1001, "30000/1001"}, {60000.0 / 1001, "60000/1001"},
        {12.5, "12.5"}, {0, "30"}};
    // Whole rates are matched first, then the NTSC ones. 12.5 fits neither, as its nearest NTSC
    // candidate is 13000/1001, about 12.987, so it stays a decimal; 0 falls back to 30.
    for (const auto& r : rates) EXPECT_EQ(pictureRateText(r.rate), r.text) << r.rate;
}

}  // namespace vantorel::media
