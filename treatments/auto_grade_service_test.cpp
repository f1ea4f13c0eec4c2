#include "treatments/auto_grade_service.h"

#include "testing/media_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantorel::treatments {
namespace {

namespace ag = AutoGradeService;

TEST(AutoGradeTest, FrameTimes) {
    struct Case {
        double start, end;
        size_t count;
    };
    const Case cases[] = {{0, 1, 3}, {5, 15, 6}, {0, 12, 7}, {0, 300, 7}, {2, 2.06, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end - c.start);
        const auto times = ag::frameTimes(c.start, c.end);
        ASSERT_EQ(times.size(), c.count);
        const double d = c.end - c.start;
        EXPECT_NEAR(times.front(), c.start + 0.08 * d, 1e-9);
        EXPECT_NEAR(times.back(), c.start + 0.92 * d, 1e-9);
    }
    EXPECT_NEAR(ag::frameTimes(0, 1)[1], 0.5, 1e-9);
    for (double end : {0.04, 0.05, -3.0}) {
        SCOPED_TRACE(end);
        try {
            ag::frameTimes(0, end);
            ADD_FAILURE() << "no error";
        } catch (const ag::AutoGradeError& error) {
            EXPECT_EQ(error.kind(), ag::GradeError::invalidRange);
            EXPECT_EQ(error.userMessage(), "Clip range is too short to analyze.");
        }
    }
}

TEST(AutoGradeTest, WorkedGrades) {
    QImage black(40, 20, QImage::Format_RGB32);
    black.fill(Qt::black);
    const auto blackStats = ag::measureFrame(black);
    ASSERT_TRUE(blackStats);
    const VideoAdjustments fromBlack = ag::gradeFromStatistics(*blackStats);
    VideoAdjustments wantBlack;
    wantBlack.exposure = 45;
    wantBlack.contrast = 35;
    wantBlack.brightness = 14.7;
    wantBlack.blackPoint = 8.8;
    wantBlack.shadows = 40;
    wantBlack.saturation = 22;
    wantBlack.midtonesWarmth = 4;
    wantBlack.highlightsWarmth = 1.4;
    wantBlack.shadowsWarmth = -1.2;
    EXPECT_EQ(fromBlack, wantBlack);

    ag::FrameStatistics grey;
    grey.meanLuma = 0.45;
    grey.p10 = 0.1;
    grey.p50 = 0.42;
    grey.p90 = 0.8;
    grey.chroma = 0.28;
    VideoAdjustments wantGrey;
    wantGrey.contrast = 6;
    wantGrey.blackPoint = -13.2;
    wantGrey.shadows = -4;
    wantGrey.midtonesWarmth = 4;
    wantGrey.highlightsWarmth = 1.4;
    wantGrey.shadowsWarmth = -1.2;
    EXPECT_EQ(ag::gradeFromStatistics(grey), wantGrey);

    // The whole middle band of spreads gives the same gentle contrast.
    for (double spread : {0.42, 0.6, 0.82}) {
        grey.p90 = grey.p10 + spread;
        EXPECT_EQ(ag::gradeFromStatistics(grey).contrast, 6) << spread;
    }
    // A warm, magenta picture is cooled and pulled toward green.
    ag::FrameStatistics warm = grey;
    warm.warmCast = 0.2;
    warm.magentaCast = 0.1;
    const auto cooled = ag::gradeFromStatistics(warm);
    EXPECT_EQ(cooled.midtonesWarmth, -19);
    EXPECT_EQ(cooled.midtonesTint, -11);
    EXPECT_EQ(cooled.shadowsWarmth, -11.6);
}

TEST(AutoGradeTest, PercentileAndMeasures) {
    std::array<int, 256> histogram{};
    histogram[10] = 5;
    histogram[200] = 5;
    EXPECT_EQ(ag::percentile(histogram, 10, 0.05), 0.0);  // target 0: the first bin
    EXPECT_EQ(ag::percentile(histogram, 10, 0.5), 10 / 255.0);
    EXPECT_EQ(ag::percentile(histogram, 10, 0.9), 200 / 255.0);
    EXPECT_EQ(ag::percentile({}, 10, 0.9), 1.0);

    // Half pure red, half white: casts and clipping as the pixels say.
    QImage frame(320, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; ++x)
            frame.setPixel(x, y, x < 160 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    const auto s = ag::measureFrame(frame);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->highlightClip, 0.5, 0.02);
    EXPECT_NEAR(s->chroma, 0.5, 0.02);
    EXPECT_NEAR(s->warmCast, 0.5, 0.02);
    EXPECT_NEAR(s->magentaCast, 0.25, 0.02);  // (1 + 0.5) / 2 − 0.5
    EXPECT_NEAR(s->meanLuma, (0.2126 + 1) / 2, 0.01);
    EXPECT_FALSE(ag::measureFrame(QImage()).has_value());
}

TEST(AutoGradeTest, ScopesMerge) {
    VideoAdjustments graded;
    graded.exposure = 10;
    graded.shadows = 5;
    graded.saturation = -8;
    graded.highlightsTint = 2;
    graded.mix = 1;
    VideoAdjustments current;
    current.exposure = -30;
    current.blackPoint = 7;
    current.saturation = 40;
    current.midtonesWarmth = 12;
    current.mix = 0.4;

    EXPECT_EQ(ag::mergeByScope(graded, current, ag::Scope::all), graded);
    const auto light = ag::mergeByScope(graded, current, ag::Scope::light);
    EXPECT_EQ(light.exposure, 10);
    EXPECT_EQ(light.blackPoint, 0);
    EXPECT_EQ(light.shadows, 5);
    EXPECT_EQ(light.saturation, 40);
    EXPECT_EQ(light.midtonesWarmth, 12);
    EXPECT_EQ(light.mix, 0.4);
    const auto color = ag::mergeByScope(graded, current, ag::Scope::color);
    EXPECT_EQ(color.exposure, -30);
    EXPECT_EQ(color.blackPoint, 7);
    EXPECT_EQ(color.saturation, -8);
    EXPECT_EQ(color.midtonesWarmth, 0);
    EXPECT_EQ(color.highlightsTint, 2);
    EXPECT_EQ(color.mix, 1);
}

// On real footage: a dark clip is brightened, a bright washed-out one darkened;
// frames past the end are skipped, not averaged in as black.
TEST(AutoGradeTest, GradesRealFramesAndSkipsMissingOnes) {
    QTemporaryDir dir;
    const QString dark = testing::makeSceneVideo(dir.filePath("dark.mp4"), {"0x202020"}, 2.0);
    const QString bright = testing::makeSceneVideo(dir.filePath("bright.mp4"), {"0xD8D8D8"}, 2.0);
    ASSERT_FALSE(dark.isEmpty());
    ASSERT_FALSE(bright.isEmpty());

    const auto frames = ag::sampleFrames(dark, {0.2, 1.0, 1.8});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].width(), 320);
    EXPECT_EQ(frames[0].height(), 240);

    const VideoAdjustments fromDark = ag::autoGrade(dark, ag::Scope::all, {}, 0, 2);
    EXPECT_GT(fromDark.exposure, 30);
    const VideoAdjustments fromBright = ag::autoGrade(bright, ag::Scope::all, {}, 0, 2);
    EXPECT_LT(fromBright.exposure, -30);

    // A range running far past the end: only the frames that exist count, so
    // the grade is the bright clip's own, not pulled toward black.
    const VideoAdjustments partly = ag::autoGrade(bright, ag::Scope::all, {}, 0, 20);
    EXPECT_EQ(partly.exposure, fromBright.exposure);
    EXPECT_EQ(partly.brightness, fromBright.brightness);

    for (const auto& [start, end] : {std::pair{30.0, 40.0}, std::pair{0.0, 2.0}}) {
        const QString path = start > 0 ? bright : testing::makeGarbageFile(dir.filePath("x.mp4"));
        try {
            ag::autoGrade(path, ag::Scope::all, {}, start, end);
            ADD_FAILURE() << "no error for " << start;
        } catch (const ag::AutoGradeError& error) {
            EXPECT_EQ(error.kind(), ag::GradeError::noFrames);
            EXPECT_EQ(error.userMessage(), "Couldn’t sample frames from this clip.");
        }
    }
}

// Each time is its own input, seeked to the frame on show there and read as
// every export reads a source; its one frame is cut in the graph.
TEST(AutoGradeTest, SamplesReadThePictureOnShow) {
    media::MediaInfo slides;
    slides.hasVideo = slides.hasAudio = true;
    slides.width = 1920;
    slides.height = 1080;
    slides.frameRate = 1.0 / 60;
    slides.videoDuration = 120.02;
    slides.audioDuration = 120.0;
    slides.duration = 120.02;
    media::MediaInfo shortPicture = slides;  // 6 frames under 20 s of talk
    shortPicture.frameRate = 30;
    shortPicture.videoDuration = 0.2;
    shortPicture.audioDuration = 20.0;
    shortPicture.duration = 20.0;
    const QString read =
        "fps=%1:round=down,%2trim=start=0,setpts=PTS-STARTPTS,trim=end_frame=1,"
        "scale=%3,setsar=1,format=rgb24";
    const struct {
        const char* name;
        media::MediaInfo info;
        std::vector<double> times;
        QStringList inputs;
        QString graph;
    } cases[] = {
        {"inside a slide",
         slides,
         {4.0, 30.5},
         {"-noaccurate_seek", "-ss", "00:00:04.000", "-i", "v.mp4", "-noaccurate_seek", "-ss",
          "00:00:30.500", "-i", "v.mp4"},
         "[0:v]" + read.arg("30", "", "320:180") + "[f0];[1:v]" + read.arg("30", "", "320:180") +
             "[f1];[f0][f1]concat=n=2:v=1:a=0[out]"},
        {"at the start, and past the end of a picture that ends before its sound",
         shortPicture,
         {0.0, 5.0},
         {"-i", "v.mp4", "-noaccurate_seek", "-ss", "00:00:05.000", "-i", "v.mp4"},
         "[0:v]" + read.arg("30", "tpad=stop_mode=clone:stop_duration=0.800000,", "320:180") +
             "[f0];[1:v]" +
             read.arg("30", "tpad=stop_mode=clone:stop_duration=5.800000,", "320:180") +
             "[f1];[f0][f1]concat=n=2:v=1:a=0[out]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected{"-hide_banner", "-nostdin", "-v", "error"};
        expected << c.inputs << "-filter_complex" << c.graph << "-map"
                 << "[out]"
                 << "-fps_mode"
                 << "passthrough"
                 << "-f"
                 << "rawvideo"
                 << "-pix_fmt"
                 << "rgb24"
                 << "-";
        EXPECT_EQ(ag::sampleFramesArguments("v.mp4", c.info, c.times), expected);
    }
}

// Slides timed frame by frame, a dark one for 6 s, then a bright one: a clip
// inside either is graded from that slide alone, never from the next.
TEST(AutoGradeTest, GradesTheSlideOnShow) {
    QTemporaryDir dir;
    const QString slides =
        testing::makeSlidesVideo(dir.filePath("slides.mp4"), {"#202020", "#D8D8D8"}, 6.0);
    ASSERT_FALSE(slides.isEmpty());
    const auto frames = ag::sampleFrames(slides, {1.0, 3.0, 5.5, 6.5, 11.5});
    ASSERT_EQ(frames.size(), 5u);
    const std::string shades = [&] {
        std::string seen;
        for (const QImage& frame : frames)
            seen += frame.pixelColor(frame.width() / 2, frame.height() / 2).lightness() < 128 ? 'd'
                                                                                              : 'b';
        return seen;
    }();
    EXPECT_EQ(shades, "dddbb");

    const VideoAdjustments first = ag::autoGrade(slides, ag::Scope::all, {}, 0.5, 5.5);
    EXPECT_GT(first.exposure, 30) << "graded from the dark slide on show";
    const VideoAdjustments second = ag::autoGrade(slides, ag::Scope::all, {}, 7.0, 11.5);
    EXPECT_LT(second.exposure, -30) << "graded from the bright slide on show";
}

}  // namespace
}  // namespace vantorel::treatments
