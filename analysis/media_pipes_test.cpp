#include "analysis/media_pipes.h"
#include "analysis/analysis_error.h"
#include "analysis/scan_test_media.h"

#include "core/app_paths.h"
#include "testing/media_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <mutex>

using namespace vantorel::analysis;

TEST(RequestRules, EvenlySpacedTimes) {
    EXPECT_EQ(evenlySpacedTimes(10.5, 3), (std::vector<double>{0.0, 3.5, 7.0}));
    EXPECT_TRUE(evenlySpacedTimes(10.0, 0).empty());
}

TEST(RequestRules, NearestGridFrameWithinTolerance) {
    const std::vector<double> grid{0.0, 1.0, 2.0, 3.0};
    const auto matches = matchRequestsToGrid({0.0, 1.4, 1.5, 2.6, 3.5, 3.6, -0.5}, grid, 0.5);
    const std::vector<std::optional<int>> expected{0, 1, 1, 3, 3, std::nullopt, 0};
    EXPECT_EQ(matches, expected);
    EXPECT_EQ(matchRequestsToGrid({0.05}, {0.0, 0.1}, 0.0),
              (std::vector<std::optional<int>>{std::nullopt}));
}

TEST(RequestRules, PairGridTimes) {
    FrameGrid grid{10.0, 10, 2};
    EXPECT_DOUBLE_EQ(grid.timeOfKept(0), 0.0);
    EXPECT_DOUBLE_EQ(grid.timeOfKept(1), 0.1);
    EXPECT_DOUBLE_EQ(grid.timeOfKept(2), 1.0);
    EXPECT_DOUBLE_EQ(grid.timeOfKept(5), 2.1);
    EXPECT_EQ(gridTimesBelow(grid, 2.05).size(), 5u);
    FrameGrid plain{0.5, 1, 1};
    EXPECT_DOUBLE_EQ(plain.timeOfKept(3), 6.0);
}

TEST(RequestRules, ScaledSizesStayEvenAndNeverGrow) {
    EXPECT_EQ(scaledFrameSize(1920, 1080, 256, 0), (std::pair<int, int>{256, 144}));
    EXPECT_EQ(scaledFrameSize(320, 240, 640, 0), (std::pair<int, int>{320, 240}));
    EXPECT_EQ(scaledFrameSize(1080, 1920, 640, 640), (std::pair<int, int>{360, 640}));
    EXPECT_EQ(scaledFrameSize(0, 0, 256, 0), (std::pair<int, int>{0, 0}));
}

TEST(MediaPipes, FramesAtTheGridRateAndSize) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 3.0;
    const QString path = vantorel::testing::makeVideo(dir.filePath("v.mp4"), spec);
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    EXPECT_NEAR(info.duration, 3.0, 0.1);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, 320);

    std::vector<double> times;
    FrameRequest request;
    request.grid = {1.0, 1, 1};
    request.maxWidth = 160;
    request.format = vantorel::platform::PixelFormat::Gray8;
    const int count = readFrames(path, info, request,
                                 [&](int, double time, const vantorel::platform::ImageFrame& f) {
                                     times.push_back(time);
                                     EXPECT_EQ(f.width, 160);
                                     EXPECT_EQ(f.height, 120);
                                     EXPECT_EQ(f.pixels.size(), 160u * 120u);
                                 });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 2.0}));
}

// A full read gets a stretch for every core, down to the shortest stretch
// worth its seek; one core or an unknown length is one plain read.
TEST(RequestRules, StretchesForTheCores) {
    struct Case {
        double duration;
        int cores;
        double seconds;
        int decoders;
    };
    const Case cases[] = {
        {180.0, 15, kShortestFrameStretchSeconds, 15},
        {180.0, 8, 22.5, 8},
        {2400.0, 8, 300.0, 8},
        {2400.0, 15, 160.0, 15},
        {600.0, 1, 120.0, 1},
        {0.0, 8, 120.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s on " << c.cores << " core(s)");
        const FrameParts parts = framePartsFor(c.duration, c.cores);
        EXPECT_DOUBLE_EQ(parts.seconds, c.seconds);
        EXPECT_EQ(parts.decoders, c.decoders);
    }
}

namespace {

struct ReadFrame {
    double time = 0.0;
    std::vector<std::uint8_t> pixels;
};

// Every frame a read gives, by index; in stretches when `parts` is set.
std::map<int, ReadFrame> framesOf(const QString& path, const FrameRequest& request,
                                  const FrameParts* parts, int* count) {
    const MediaInfo info = probeMedia(path);
    std::mutex mutex;
    std::map<int, ReadFrame> frames;
    const auto keep = [&](int index, double time, const vantorel::platform::ImageFrame& frame) {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(frames.count(index)) << "index " << index << " given twice";
        frames[index] = {time, {frame.pixels.begin(), frame.pixels.end()}};
    };
    *count = parts ? readFramesInParts(path, info, request, *parts, keep)
                   : readFrames(path, info, request, keep);
    return frames;
}

}  // namespace

// Stretches read side by side give the frames one read from the start gives,
// at the same indices and times, also when the frame rate is not whole, the
// key frames fall inside stretches and a stretch's decoder gives one frame
// more than its share; a file cut off part way gives what is there in both.
TEST(MediaPipes, StretchesReadSideBySideGiveTheFramesOfOneRead) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* rate;
        const char* keyFrameEvery;
        double seconds;
        double stretch;
        double cutAt;     // fraction of the file kept; 1 keeps it whole
        int wholeFrames;  // at k and k + 0.1 s; 0 when cut off
    };
    const Case cases[] = {
        {"25 fps", "25", "250", 7.3, 2.0, 1.0, 16},
        {"29.97 fps, key frames every 3 s", "30000/1001", "90", 65.0, 30.0, 1.0, 130},
        {"cut off past the middle", "25", "25", 7.3, 2.0, 0.6, 0},
    };
    FrameRequest request;
    request.grid = {10.0, 10, 2};
    request.maxWidth = 160;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir.filePath(QStringLiteral("%1.mp4").arg(c.keyFrameEvery));
        ASSERT_TRUE(vantorel::testing::runFFmpeg(
            {"-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=160x120:rate=%1:duration=%2").arg(c.rate).arg(c.seconds),
             "-c:v", "libx264", "-preset", "veryfast", "-g", c.keyFrameEvery, "-pix_fmt", "yuv420p",
             "-movflags", "+faststart", "-y", path}));
        if (c.cutAt < 1.0)
            path = vantorel::testing::truncatedCopy(path, dir.filePath("cut.mp4"), c.cutAt);
        int wholeCount = 0;
        const auto whole = framesOf(path, request, nullptr, &wholeCount);
        if (c.wholeFrames > 0) {
            EXPECT_EQ(int(whole.size()), c.wholeFrames);
        }
        for (const bool atKeyFrames : {false, true}) {
            SCOPED_TRACE(atKeyFrames ? "starting at key frames" : "starting where planned");
            const FrameParts parts{c.stretch, 3, atKeyFrames};
            int partsCount = 0;
            const auto inParts = framesOf(path, request, &parts, &partsCount);
            EXPECT_EQ(partsCount, wholeCount);
            ASSERT_EQ(inParts.size(), whole.size());
            for (const auto& [index, frame] : whole) {
                SCOPED_TRACE(index);
                ASSERT_TRUE(inParts.count(index));
                EXPECT_DOUBLE_EQ(inParts.at(index).time, frame.time);
                EXPECT_TRUE(inParts.at(index).pixels == frame.pixels);
            }
        }
    }
    // One decoder, or a video of one stretch, is the read from the start.
    int count = 0;
    const FrameParts one{2.0, 1};
    EXPECT_EQ(framesOf(dir.filePath("250.mp4"), request, &one, &count).size(), 16u);
    EXPECT_THROW(readFramesInParts(vantorel::testing::makeGarbageFile(dir.filePath("x.mp4")),
                                   MediaInfo{}, request, one, [](int, double, const auto&) {}),
                 AnalysisError);
}

// The frames a full read gives at chosen times are the frames a seek to each
// time gives, pixel for pixel: in one read of a short video and in stretches
// side by side, with times on a frame, between frames, just before a
// stretch's start (its frame the next stretch's first) and two times sharing
// one frame. A time whose next frame is further than the tolerance after it,
// or past the end, gets none. The grid's frames stay those of the read
// without them.
TEST(MediaPipes, StillsFromTheReadAreTheFramesOfASeek) {
    QTemporaryDir dir;
    using vantorel::platform::PixelFormat;
    struct Case {
        const char* name;
        const char* rate;
        double seconds;
        std::vector<double> times;
        std::vector<bool> given;  // whether each time gets a frame
    };
    const Case cases[] = {
        {"25 fps",
         "25",
         7.3,
         {0.0, 1.37, 1.99, 2.0, 2.01, 3.999, 4.5, 5.97, 7.29},
         {true, true, true, true, true, true, true, true, false}},
        {"2 fps",
         "2",
         4.2,
         {0.2, 0.41, 0.45, 1.8, 1.9, 3.5},
         {false, true, true, false, true, true}},
    };
    FrameRequest request;
    request.grid = {10.0, 10, 2};
    request.maxWidth = 160;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(c.rate));
        ASSERT_TRUE(vantorel::testing::runFFmpeg(
            {"-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=160x120:rate=%1:duration=%2").arg(c.rate).arg(c.seconds),
             "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p", "-y",
             path}));
        const MediaInfo info = probeMedia(path);
        int plainCount = 0;
        const FrameParts stretches{2.0, 3, true};
        const auto plain = framesOf(path, request, &stretches, &plainCount);
        for (const bool inParts : {false, true}) {
            SCOPED_TRACE(inParts ? "in stretches" : "in one read");
            StillFrames stills;
            stills.times = c.times;
            stills.maxWidth = 96;
            stills.maxHeight = 96;
            std::mutex mutex;
            std::map<int, std::vector<std::uint8_t>> grid;
            const auto keep = [&](int index, double, const vantorel::platform::ImageFrame& frame) {
                std::lock_guard lock(mutex);
                grid[index] = frame.pixels;
            };
            const int count =
                inParts ? readFramesInParts(path, info, request, stretches, keep, {}, &stills)
                        : readFrames(path, info, request, keep, {}, &stills);
            if (inParts) {
                EXPECT_EQ(count, plainCount);
                ASSERT_EQ(grid.size(), plain.size());
                for (const auto& [index, frame] : plain)
                    EXPECT_TRUE(grid[index] == frame.pixels) << "grid frame " << index;
            }
            ASSERT_EQ(stills.frames.size(), c.times.size());
            EXPECT_FALSE(stills.complete());
            for (std::size_t i = 0; i < c.times.size(); ++i) {
                SCOPED_TRACE(c.times[i]);
                ASSERT_EQ(stills.frames[i].has_value(), bool(c.given[i]));
                if (!stills.frames[i]) continue;
                const auto seek = grabFrame(path, info, c.times[i], 96, 96, PixelFormat::Bgr24);
                ASSERT_TRUE(seek);
                EXPECT_EQ(stills.frames[i]->width, 96);
                EXPECT_EQ(stills.frames[i]->height, 72);
                EXPECT_TRUE(stills.frames[i]->pixels == seek->pixels);
            }
        }
    }
}

// Sampled frames that cannot be written for want of room stop the read with
// the sentence for a full disk, naming the temporary folder: a scan that went
// on without them would find fewer clips and say nothing (ffmpeg ends with 0).
TEST(MediaPipes, ANearlyFullDataFolderStopsTheReadInOneSentence) {
    QTemporaryDir dir;
    const QString path = vantorel::testing::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 4.0, .width = 320, .height = 240});
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    vantorel::testing::SmallDisk disk(2 * 1024 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    vantorel::testing::ScopedEnv dataHome("XDG_DATA_HOME", disk.filePath("data").toUtf8());
    const QString temp = vantorel::core::AppPaths::tempDir();
    ASSERT_TRUE(QDir().mkpath(temp));
    disk.fill(64 * 1024);  // room for a frame or two of the ten asked
    const QString sentence =
        QStringLiteral(
            "Reading the video's frames stopped because the drive that holds \"%1\" is full; "
            "free some space there and try again.")
            .arg(temp);
    FrameRequest request;
    request.grid = {2.0, 1, 1};
    const FrameParts stretches{2.0, 2, false};
    for (const bool inParts : {false, true}) {
        SCOPED_TRACE(inParts ? "in stretches" : "in one read");
        StillFrames stills;
        stills.times = evenlySpacedTimes(info.duration, 10);
        stills.maxWidth = 320;
        stills.maxHeight = 240;
        const auto ignore = [](int, double, const vantorel::platform::ImageFrame&) {};
        try {
            if (inParts)
                readFramesInParts(path, info, request, stretches, ignore, {}, &stills);
            else
                readFrames(path, info, request, ignore, {}, &stills);
            ADD_FAILURE() << "the read went on without its frames";
        } catch (const AnalysisError& error) {
            EXPECT_EQ(error.userMessage().toStdString(), sentence.toStdString());
        }
    }
}

// A file whose picture is one frame over a longer sound: every read gives
// that picture at every time below the file's length, as a player shows it,
// in an MP4 (where the grid's filter gave nothing) as in a Matroska file
// (where ffmpeg failed: "Error marking filters as finished").
TEST(MediaPipes, APictureOfOneFrameIsReadAsAStill) {
    QTemporaryDir dir;
    using vantorel::platform::PixelFormat;
    // A frame a second, and the content scan's pairs (two of every ten at
    // 10 fps), where Matroska's one frame came once and no more.
    for (const FrameGrid& gridShape : {FrameGrid{1.0, 1, 1}, FrameGrid{10.0, 10, 2}})
        for (const char* suffix : {"mp4", "mkv"}) {
            SCOPED_TRACE(suffix);
            SCOPED_TRACE(gridShape.fps);
            FrameRequest request;
            request.grid = gridShape;
            request.maxWidth = 160;
            const QString path = vantorel::testing::makeVideoWithShortSound(
                dir.filePath(QStringLiteral("still.%1").arg(suffix)), 0.04, 6.0);
            ASSERT_FALSE(path.isEmpty());
            const MediaInfo info = probeMedia(path);
            ASSERT_NEAR(info.duration, 6.0, 0.1);
            const auto first = grabFrames(path, info, {0.0}, 160, 0, PixelFormat::Bgr24);
            ASSERT_EQ(first.size(), 1u);
            for (const bool inParts : {false, true}) {
                SCOPED_TRACE(inParts ? "in stretches" : "in one read");
                StillFrames stills;
                stills.times = {0.0, 2.5, 5.9, 7.0};
                stills.maxWidth = 160;
                std::mutex mutex;
                std::map<int, std::pair<double, bool>> grid;  // time, the still's pixels
                const auto keep = [&](int index, double time,
                                      const vantorel::platform::ImageFrame& frame) {
                    std::lock_guard lock(mutex);
                    grid[index] = {time, frame.pixels == first[0].pixels};
                };
                const FrameParts stretches{2.0, 3, true};
                const int count =
                    inParts ? readFramesInParts(path, info, request, stretches, keep, {}, &stills)
                            : readFrames(path, info, request, keep, {}, &stills);
                // A second a frame, up to the file's end (a Matroska file lasts a
                // few milliseconds past its sound).
                const int below = int(gridTimesBelow(request.grid, info.duration).size());
                EXPECT_GE(below, 6 * request.grid.keepPerPeriod);
                EXPECT_EQ(count, below);
                ASSERT_EQ(int(grid.size()), below);
                for (const auto& [index, frame] : grid) {
                    EXPECT_DOUBLE_EQ(frame.first, request.grid.timeOfKept(index));
                    EXPECT_TRUE(frame.second) << "grid frame " << index;
                }
                ASSERT_EQ(stills.frames.size(), 4u);
                for (std::size_t i = 0; i < 3; ++i) {
                    ASSERT_TRUE(stills.frames[i]) << stills.times[i];
                    EXPECT_TRUE(stills.frames[i]->pixels == first[0].pixels);
                }
                EXPECT_FALSE(stills.frames[3]);  // past the end
            }
            const auto sampled =
                grabFrames(path, info, {0.5, 3.0, 5.5, 8.0}, 160, 0, PixelFormat::Bgr24);
            ASSERT_EQ(sampled.size(), 3u);
            for (const auto& frame : sampled) EXPECT_TRUE(frame.pixels == first[0].pixels);
        }
}

TEST(MediaPipes, RotationIsApplied) {
    QTemporaryDir dir;
    const QString path = testmedia::rotatedVideo(dir.path());
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.height, 320);
    const auto frame = grabFrame(path, info, 0.5, 640, 640, vantorel::platform::PixelFormat::Bgr24);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 240);
    EXPECT_EQ(frame->height, 320);
}

TEST(MediaPipes, SeveralFramesFromOneRunInTheOrderAsked) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 3.0;
    const QString path = vantorel::testing::makeVideo(dir.filePath("v.mp4"), spec);
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    using vantorel::platform::PixelFormat;
    const auto frames = grabFrames(path, info, {2.5, 0.5, 1.5}, 160, 0, PixelFormat::Bgr24);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto single =
            grabFrame(path, info, std::vector{2.5, 0.5, 1.5}[i], 160, 0, PixelFormat::Bgr24);
        ASSERT_TRUE(single);
        EXPECT_EQ(frames[i].width, 160);
        EXPECT_EQ(frames[i].pixels, single->pixels) << i;
    }
    // A time past the end gives no frame rather than a copy of another one.
    EXPECT_EQ(grabFrames(path, info, {0.5, 9.0}, 160, 0, PixelFormat::Gray8).size(), 1u);
    EXPECT_TRUE(grabFrames(path, info, {}, 160, 0, PixelFormat::Gray8).empty());
}

TEST(MediaPipes, SoundAtTheRateAsked) {
    QTemporaryDir dir;
    const QString tone =
        testmedia::soundFile(dir.path(), "tone", "sine=frequency=440:sample_rate=44100:duration=1");
    ASSERT_FALSE(tone.isEmpty());
    const auto samples = readPcm(tone, 16000);
    EXPECT_NEAR(double(samples.size()), 16000.0, 200.0);

    vantorel::testing::VideoFixture silent;
    silent.withAudio = false;
    silent.seconds = 1.0;
    const QString video = vantorel::testing::makeVideo(dir.filePath("silent.mp4"), silent);
    EXPECT_FALSE(probeMedia(video).hasAudio);
    EXPECT_TRUE(readPcm(video, 16000).empty());
}

// A sound read into a buffer sized for the file's length gives the same
// samples as a plain read, and holds no more than a few seconds beyond them
// whether the length given is short of the sound, right, or over it.
TEST(MediaPipes, SoundSizedForItsLengthIsWholeAndNoLarger) {
    QTemporaryDir dir;
    const QString tone = testmedia::soundFile(dir.path(), "tone",
                                              "sine=frequency=440:sample_rate=44100:duration=12");
    ASSERT_FALSE(tone.isEmpty());
    const int rate = 8000;
    const auto plain = readPcm(tone, rate);
    ASSERT_GT(plain.size(), std::size_t(11 * rate));
    const double length = probeMedia(tone).duration;
    for (const double expected : {1.0, length - 0.5, length, length + 2.0}) {
        const auto sized = readPcm(tone, rate, vantorel::core::CancellationToken::none(), expected);
        EXPECT_EQ(sized, plain) << expected << " s expected";
        EXPECT_LE(sized.capacity(), plain.size() + std::size_t(6 * rate))
            << expected << " s expected";
    }
}

TEST(MediaPipes, UnreadableFilesGiveClearErrors) {
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.mp4");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video");
    file.close();
    EXPECT_THROW(probeMedia(junk), AnalysisError);
    EXPECT_THROW(probeMedia(dir.filePath("missing.mp4")), AnalysisError);
    MediaInfo info;
    EXPECT_THROW(readFrames(junk, info, {}, [](int, double, const auto&) {}), AnalysisError);
    EXPECT_THROW(readPcm(junk, 16000), AnalysisError);
    // Each is one sentence in our words naming the file; ffmpeg's lines stay
    // in the log.
    for (const auto& attempt : std::vector<std::function<void()>>{[&] { probeMedia(junk); },
                                                                  [&] { readPcm(junk, 16000); }}) {
        try {
            attempt();
            ADD_FAILURE() << "read";
        } catch (const AnalysisError& error) {
            const QString message = error.userMessage();
            EXPECT_TRUE(message.contains("\"junk.mp4\" can't be read")) << message.toStdString();
            EXPECT_FALSE(message.contains("Invalid data found")) << message.toStdString();
            EXPECT_FALSE(message.contains('\n'));
        }
    }
}

// Videos too small or too short for the picture scans: a sentence in our
// words before any decoder or OpenCV runs into them.
TEST(MediaPipes, PicturesTooSmallToAnalyseAreSaidToBe) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* source;
        const char* size;
    } cases[] = {
        {"1x1.mp4", "color=c=red:size=2x2:rate=25:duration=2,scale=1:1", "1 × 1"},
        {"2x2.mp4", "testsrc2=size=2x2:rate=25:duration=2", "2 × 2"},
        {"wide.mp4", "testsrc2=size=16000x64:rate=25:duration=1", "16000 × 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(
            vantorel::testing::runFFmpeg({"-v", "error", "-f", "lavfi", "-i", c.source, "-c:v",
                                          "libx264", "-pix_fmt", "yuv444p", "-y", path}));
        const MediaInfo info = probeMedia(path);
        FrameRequest request;
        request.grid = {2.0, 1, 1};
        request.maxWidth = 256;
        request.format = vantorel::platform::PixelFormat::Gray8;
        try {
            readFramesInParts(path, info, request, {2, 2}, [](int, double, const auto&) {});
            ADD_FAILURE() << "read";
        } catch (const AnalysisError& error) {
            EXPECT_EQ(error.userMessage().toStdString(),
                      QStringLiteral("The picture of this video (%1 pixels) is too small or too "
                                     "narrow to analyse; choose a video with a larger picture.")
                          .arg(QString::fromUtf8(c.size))
                          .toStdString());
        }
    }
}

TEST(MediaPipes, CancellingStopsTheDecoder) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 4.0;
    const QString path = vantorel::testing::makeVideo(dir.filePath("v.mp4"), spec);
    const MediaInfo info = probeMedia(path);
    vantorel::core::CancellationToken token;
    FrameRequest request;
    request.grid = {25.0, 1, 1};
    EXPECT_THROW(readFrames(
                     path, info, request, [&](int, double, const auto&) { token.cancel(); }, token),
                 vantorel::core::CancelledError);
}
