/*
 * Checks the frame reader at two levels. The first tests compare the planned ticks and the ffmpeg
 * arguments with exact values and need no video; the later ones generate small videos, read frames
 * from them and identify each frame by its main colour. Because every scene or slide has a colour
 * of its own, a string such as "rgbw" shows both which frames arrived and in what order.
 */
#include "treatments/reframe_frame_reader.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vantorel::treatments {
namespace {

// Mean blue, green and red of a frame.
std::array<double, 3> meanColour(const platform::ImageFrame& frame) {
    std::array<double, 3> sum{0, 0, 0};
    const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
    // Pixels are three bytes each in blue, green, red order, with rows following each other
    // without padding. The frame must hold at least one pixel, or the division below has no
    // meaning.
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) sum[size_t(c)] += frame.pixels[i * 3 + size_t(c)];
    }
    for (auto& v : sum) v /= double(pixels);
    return sum;
}

// White is tested first because its channels are about equal: no strict comparison would hold for
// it and it would come out as 'b'.
char dominant(const platform::ImageFrame& frame) {
    const auto [b, g, r] = meanColour(frame);
    if (r > 150 && g > 150 && b > 150) return 'w';
    if (r > g && r > b) return 'r';
    if (g > r && g > b) return 'g';
    return 'b';
}

// A source as the probe describes it: `picture` seconds of picture at
// `rate` over `sound` seconds of sound.
ReframeSource describedSource(double picture, double sound, double rate) {
    // Nothing opens this path; the tests using it only build arguments. At 320 wide the picture is
    // under kReframeFrameWidth, so the expected scale stays 320:240.
    ReframeSource source{QStringLiteral("/videos/talk.mp4"), 320, 240, rate, {}};
    source.info.hasVideo = true;
    source.info.hasAudio = sound > 0.0;
    source.info.width = 320;
    source.info.height = 240;
    source.info.frameRate = rate;
    source.info.videoDuration = picture;
    source.info.audioDuration = sound;
    source.info.duration = std::max(picture, sound);
    return source;
}

// A tick is the floor of (time - seek) * rate. In the first case 0.6 gives (0.6 - 0.1) * 25 =
// 12.5, so tick 12, and 1.6 gives 37.5, so tick 37. With 0.6 and 0.61 both land on tick 0, which
// is listed once while tickOf names it twice. The case one thirtieth of a second on guards the
// small rounding allowance: a product just under 1 must still count as tick 1.
TEST(ReframeFrameReader, EachTimeReadsTheTickThatHoldsIt) {
    const struct {
        const char* name;
        std::vector<double> times;
        double rate;
        double seek;
        std::vector<int> ticks;
        std::vector<int> tickOf;
    } cases[] = {
        {"a series", {0.1, 0.6, 1.1, 1.6}, 25, 0.1, {0, 12, 25, 37}, {0, 1, 2, 3}},
        {"times within a tick share its frame", {0.6, 0.61, 1.1}, 25, 0.6, {0, 12}, {0, 0, 1}},
        {"a time a whole tick on lands on that tick",
         {2.0, 2.0 + 1.0 / 30},
         30,
         2.0,
         {0, 1},
         {0, 1}},
        {"from the file's start", {0.0, 0.5}, 30, 0.0, {0, 15}, {0, 1}},
        {"no seek a fraction of a millisecond in", {0.0002, 1.0}, 30, 0.0, {0, 30}, {0, 1}},
        {"a rate that is none repeats at 30", {10.0, 11.0}, 0, 10.0, {0, 30}, {0, 1}},
        {"nothing to read", {}, 30, 0.0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldFrameReads reads = heldFrameReads(c.times, c.rate);
        EXPECT_DOUBLE_EQ(reads.seek, c.seek);
        EXPECT_EQ(reads.ticks, c.ticks);
        EXPECT_EQ(reads.tickOf, c.tickOf);
    }
    // The terms are summed, so the select filter sees a nonzero value, and keeps the frame,
    // exactly when one of them matches.
    EXPECT_EQ(tickSelectExpression({0, 12, 25}), "eq(n,0)+eq(n,12)+eq(n,25)");
}

// The run reads the picture as every export does (a seek that keeps the
// frame on show, each frame held until the next), stops its graph at the
// last tick it wants and holds the last frame of a picture that ends before
// its sound.
TEST(ReframeFrameReader, TheRunReadsThePictureOnShow) {
    // The slides are repeated at 30 ticks a second despite their own rate of one in 6 s: 5.5 is
    // (5.5 - 1.0) * 30 = tick 135, so the graph ends after 136 frames. At 25 a second, 0.5 falls
    // on tick 12 and 13 frames suffice. In the last case the plan reaches 7.0 + 1 = 8 s, 3 s past
    // the picture's end at 5 s, which is the stop_duration expected.
    const struct {
        const char* name;
        ReframeSource source;
        std::vector<double> times;
        QStringList arguments;
    } cases[] = {
        {"slides: each shown 6 s, one frame a slide",
         describedSource(12.04, 12.0, 1.0 / 6),
         {1.0, 3.0, 5.5},
         {"-noaccurate_seek", "-ss", "00:00:01.000", "-i", "/videos/talk.mp4", "-map", "0:v:0",
          "-vf",
          "fps=30:round=down,trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=136,"
          "select='eq(n,0)+eq(n,60)+eq(n,135)',scale=320:240:flags=area,format=bgr24"}},
        {"a camera's rate, from the start",
         describedSource(8.0, 8.0, 25),
         {0.0, 0.5},
         {"-i", "/videos/talk.mp4", "-map", "0:v:0", "-vf",
          "fps=25:round=down,trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=13,"
          "select='eq(n,0)+eq(n,12)',scale=320:240:flags=area,format=bgr24"}},
        {"a picture that ends at 5 s under 10 s of sound, read past its end",
         describedSource(5.0, 10.0, 30),
         {6.0, 7.0},
         {"-noaccurate_seek", "-ss", "00:00:06.000", "-i", "/videos/talk.mp4", "-map", "0:v:0",
          "-vf",
          "fps=30:round=down,tpad=stop_mode=clone:stop_duration=3.000000,trim=start=0,"
          "setpts=PTS-STARTPTS,trim=end_frame=31,select='eq(n,0)+eq(n,30)',"
          "scale=320:240:flags=area,format=bgr24"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected{"-hide_banner", "-loglevel", "error", "-nostdin"};
        expected << c.arguments << "-fps_mode"
                 << "passthrough"
                 << "-f"
                 << "rawvideo"
                 << "pipe:1";
        // The whole list is compared because order matters to ffmpeg: the seek options act on the
        // input only when they stand before its -i.
        EXPECT_EQ(frameReadArguments(c.source, c.times), expected);
    }
}

// Slides timed frame by frame: a time inside a slide reads that slide, however
// long it has been on screen and however far off the next one is.
TEST(ReframeFrameReader, FramesOfSlidesAreTheSlideOnShow) {
    // The change from red to blue is at 6 s and the video lasts 12 s, so 5.5 and 6.5 lie on either
    // side of the change and 11.9 is close to the end.
    QTemporaryDir dir;
    const QString slides =
        testing::makeSlidesVideo(dir.filePath("slides.mp4"), {"red", "blue"}, 6.0);
    ASSERT_FALSE(slides.isEmpty());
    const auto source = openReframeSource(slides);
    ASSERT_TRUE(source.has_value());
    const struct {
        const char* name;
        std::vector<double> times;
        std::string colours;
    } cases[] = {
        {"inside the first slide", {1.0, 3.0, 5.5}, "rrr"},
        {"just inside it", {2.0}, "r"},
        {"across the change", {5.5, 6.5, 11.0}, "rbb"},
        {"inside the second slide, to its last frame", {7.0, 9.0, 11.9}, "bbb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        std::vector<int> indexes;
        readFramesAt(*source, c.times, [&](int index, const platform::ImageFrame& frame) {
            // A source narrower than the analysis width keeps its size; it is not enlarged.
            EXPECT_EQ(frame.width, 320);
            EXPECT_EQ(frame.height, 240);
            indexes.push_back(index);
            seen += dominant(frame);
        });
        // A frame that was not delivered shortens the string, so this also checks the number of
        // calls.
        EXPECT_EQ(seen, c.colours);
        for (size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], int(i));
    }
}

// Four scenes of 0.5 s change at 0.5, 1.0 and 1.5 s and end at 2.0 s. A time of 5.0 therefore gets
// no call, while 0.6 and 0.61 each get their own call although they share a tick.
TEST(ReframeFrameReader, FramesComeFromTheirTimes) {
    QTemporaryDir dir;
    const QString video = testing::makeSceneVideo(
        dir.filePath("scenes.mp4"), {"red", "green", "blue", "white"}, 0.5, 1280, 720);
    ASSERT_FALSE(video.isEmpty());
    const auto source = openReframeSource(video);
    ASSERT_TRUE(source.has_value());
    // The aspect comes from the source's 1280 x 720, not from the reduced frames.
    EXPECT_NEAR(source->aspect(), 16.0 / 9, 1e-9);
    const struct {
        const char* name;
        std::vector<double> times;
        std::string colours;
    } cases[] = {
        {"one run", {0.1, 0.6, 1.1, 1.6}, "rgbw"},
        {"from a later start", {0.7, 1.2, 1.7}, "gbw"},
        {"times within a frame read one by one", {0.6, 0.61, 1.1}, "ggb"},
        {"past the end", {1.9, 5.0}, "w"},
        {"just one", {1.2}, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        std::vector<int> indexes;
        readFramesAt(*source, c.times, [&](int index, const platform::ImageFrame& frame) {
            // 1280 is scaled by 640 / 1280 = 0.5, which takes the height from 720 to 360.
            EXPECT_EQ(frame.width, kReframeFrameWidth);
            EXPECT_EQ(frame.height, 360);
            indexes.push_back(index);
            seen += dominant(frame);
        });
        EXPECT_EQ(seen, c.colours);
        for (size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], int(i));
    }
    // A file that does not exist gives an empty result rather than an exception.
    EXPECT_FALSE(openReframeSource(dir.filePath("none.mp4")).has_value());
}

}  // namespace
}  // namespace vantorel::treatments
