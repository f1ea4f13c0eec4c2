/*
 * Checks what the media probes answer, on real files made in a temporary directory and on literal
 * tool output. The tests that read files go through probeMedia or a question built on it, and so
 * through ffprobe and the process-wide memo of past readings; the tables for parseMediaInfo and
 * parseStreamSize hand text straight to the parser and run no tool. Expected values come from how
 * each sample was made or from its text. Where a probe falls back to a default, the tests fix
 * which failures give that default and which ones throw.
 */
#include "media/media_probes.h"
#include "media/ffmpeg_error.h"
#include "testing/media_fixtures.h"

#include "media/ffmpeg_runner.h"
#include "media/matroska_tail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

TEST(MediaProbes, ReadsSizeAudioAndDuration) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("a.mp4"), {.seconds = 2.0, .width = 320, .height = 180});
    EXPECT_EQ(probeVideoSize(video), (VideoSize{320, 180}));
    EXPECT_TRUE(probeHasAudioStream(video));
    EXPECT_NEAR(probeDuration(video), 2.0, 0.1);
    // No rate is asked for above, so 25 is the fixture's own default; it also differs from the 30
    // that probeFrameRate gives when it can't read one.
    EXPECT_NEAR(probeFrameRate(video), 25.0, 0.01);

    const QString silent =
        fx::makeVideo(dir.filePath("s.mp4"), {.seconds = 1.0, .withAudio = false});
    // False can only come from a successful reading: with ffprobe absent or failing, the answer
    // would be true.
    EXPECT_FALSE(probeHasAudioStream(silent));
}

// A render asks of its source whether it has sound, its size and again
// whether it has sound: while the file stays as it is, one ffprobe run answers
// them all; a file written anew or touched since is read again.
TEST(MediaProbes, AnUnchangedFileIsReadOnceAndAChangedOneAgain) {
    QTemporaryDir dir;
    // Looked up before PATH changes, so that the script below hands over to the real tool and not
    // to itself.
    const QString real = locateBinary(QStringLiteral("ffprobe"));
    ASSERT_FALSE(real.isEmpty());
    // An ffprobe first on PATH that notes each run and hands over to the real one.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString runsLog = dir.filePath(QStringLiteral("runs.log"));
    QFile script(QDir(bin).filePath(QStringLiteral("ffprobe")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // One line is added to the log for each run; exec then replaces the shell, so the arguments,
    // output and exit status of the real ffprobe pass through unchanged.
    script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec '%2' \"$@\"\n")
                     .arg(runsLog, real)
                     .toUtf8());
    // QFile buffers its writes, and the system may refuse to execute a file that is still open for
    // writing, so the script is closed before anything runs it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    // Puts PATH back on every way out, an ASSERT's early return included. Declared after `dir`, it
    // is destroyed first, so PATH stops naming the script's directory before that directory is
    // removed.
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};
    // Runs so far, one newline each; 0 while the log does not exist because the script has not run
    // yet.
    const auto runs = [&] {
        QFile log(runsLog);
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };

    const QString video = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_FALSE(fx::makeVideo(video, {.seconds = 1.0, .width = 320, .height = 180}).isEmpty());
    // `change` alters the clip before the questions are asked; `newRuns` is how many ffprobe runs
    // the three questions may cost together.
    struct Step {
        const char* what;
        std::function<void()> change;
        VideoSize size;
        bool sound;
        qsizetype newRuns;
    };
    // The order matters: each step starts from the clip and the remembered reading the step before
    // it left. The second step costs no run because the first one's reading is still held, and the
    // last keeps the size and silence of the third.
    const Step steps[] = {
        {"first questions", [] {}, {320, 180}, true, 1},
        {"the same file again", [] {}, {320, 180}, true, 0},
        {"written anew",
         [&] {
             // An ASSERT inside the lambda returns from the lambda alone, so after a failure here
             // the loop still goes on to the step's questions.
             ASSERT_FALSE(
                 fx::makeVideo(video,
                               {.seconds = 1.0, .width = 160, .height = 90, .withAudio = false})
                     .isEmpty());
         },
         {160, 90},
         false,
         1},
        {"touched since",
         [&] {
             // ReadWrite opens the clip without emptying it, and setFileTime needs an open file.
             QFile file(video);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Length and inode stay the same, so the reading is made stale by the file's times
             // alone. The answers don't change either; the run count is what shows that the clip
             // was read again.
             ASSERT_TRUE(
                 file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(30),
                                  QFileDevice::FileModificationTime));
         },
         {160, 90},
         false,
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Taken after the change, so that an ffprobe run made while preparing the clip would not
        // count against the questions.
        const qsizetype before = runs();
        // This question pays for the reading and stores it; the next two find it by the file's
        // unchanged stamp. The size is usable as read, so ffmpeg's description isn't needed
        // either.
        EXPECT_EQ(probeHasAudioStream(video), step.sound);
        EXPECT_EQ(probeVideoSize(video), step.size);
        EXPECT_EQ(probeHasAudioStream(video), step.sound);
        EXPECT_EQ(runs() - before, step.newRuns);
    }
}

TEST(MediaProbes, CorruptFileGivesAClearError) {
    QTemporaryDir dir;
    const QString garbage = fx::makeGarbageFile(dir.filePath("broken.mp4"));
    try {
        // The error comes from the ffprobe step. probeVideoSize does not catch it, so a file
        // ffprobe rejects is not tried again through ffmpeg's description.
        probeVideoSize(garbage);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_TRUE(error.userMessage().contains("\"broken.mp4\" can't be read"))
            << error.userMessage().toStdString();
        // The tool's own words are kept in the detail, apart from the message shown to the user.
        EXPECT_TRUE(error.detail().contains("Invalid data")) << error.detail().toStdString();
    }
    // The same failure is treated differently by question: the length passes the error on, while
    // the frame rate catches it and gives 30.
    EXPECT_THROW(probeDuration(garbage), FFmpegError);
    EXPECT_EQ(probeFrameRate(garbage), 30.0);
}

TEST(MediaProbes, FileWithoutPictureHasNoMadeUpSize) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(fx::runFFmpeg({"-v", "error", "-f", "lavfi", "-i", "sine=d=1", wav}));
    try {
        // ffprobe reads this file well but reports no video stream, so the size is sought in
        // ffmpeg's description. That has no "Video:" line, and the error thrown at the end of
        // probeVideoSize is the one expected here.
        probeVideoSize(wav);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_TRUE(
            error.userMessage().startsWith("Could not read the picture size of \"tone.wav\""))
            << error.userMessage().toStdString();
    }
}

TEST(MediaProbes, StreamSizeIsReadOnlyFromTheVideoStreamLine) {
    struct Case {
        const char* text;
        // nullopt where the text holds no size that may be used.
        std::optional<VideoSize> expected;
    };
    // In the first text "0x31637661" is passed over, since a size needs at least two digits before
    // its x; 1280x720 is the first that fits. The title's 12345x678 has the right shape but is not
    // on a stream line. For the turns, 90 and -90 both leave 90 when divided by 180 and swap the
    // sides, while -180 leaves 0 and keeps 1920x1080.
    const Case cases[] = {
        {"  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), "
         "1280x720 [SAR 1:1 DAR 16:9], 25 fps",
         VideoSize{1280, 720}},
        {"  Stream #0:1: Video: mjpeg, yuvj420p(pc), 640x360, 90k tbr", VideoSize{640, 360}},
        {"  Metadata:\n    title : clip 12345x678 final\n  Stream #0:0: Audio: aac, 44100 Hz",
         std::nullopt},
        {"Input #0, wav, from 'x.wav':\n  Stream #0:0: Audio: pcm_s16le, 44100 Hz", std::nullopt},
        // A phone video's display matrix turns the picture ffmpeg hands on;
        // another stream's matrix does not.
        {"  Stream #0:0[0x1](und): Video: h264 (High), yuv420p(progressive), 320x180 [SAR 1:1 "
         "DAR 16:9], 25 fps\n    Metadata:\n      handler_name    : VideoHandler\n"
         "    Side data:\n      displaymatrix: rotation of 90.00 degrees\n"
         "  Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz, mono",
         VideoSize{180, 320}},
        {"  Stream #0:0: Video: hevc (Main), yuv420p, 1920x1080, 30 fps\n    Side data:\n"
         "      displaymatrix: rotation of -90.00 degrees",
         VideoSize{1080, 1920}},
        {"  Stream #0:0: Video: h264, yuv420p, 1920x1080, 30 fps\n    Side data:\n"
         "      displaymatrix: rotation of -180.00 degrees",
         VideoSize{1920, 1080}},
        {"  Stream #0:0: Video: h264, yuv420p, 640x360, 30 fps\n"
         "  Stream #0:1: Video: png, rgb24, 320x320\n    Side data:\n"
         "      displaymatrix: rotation of 90.00 degrees",
         VideoSize{640, 360}},
    };
    for (const auto& c : cases) {
        const auto size = parseStreamSize(QString::fromUtf8(c.text));
        // Once both sides agree on having a value, testing `size` is enough to dereference both. A
        // mismatch ends the whole test, so later cases are then not run.
        ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.text;
        if (size) {
            EXPECT_EQ(*size, *c.expected) << c.text;
        }
    }
}

// A phone video stores its picture lying down with a rotation (a rotate tag
// or a display matrix); ffmpeg turns the picture before any filter, so every
// size a command is built on is the shown one, the same as the picture read
// from a copy with the turn baked in.
TEST(MediaProbes, ARotatedVideoIsSizedAsShown) {
    QTemporaryDir dir;
    const QString stored =
        fx::makeVideo(dir.filePath("stored.mp4"), {.seconds = 1.0, .width = 320, .height = 180});
    const QString tagged = fx::rotatedCopy(stored, dir.filePath("tagged.mp4"));
    const QString baked = fx::bakedCopy(tagged, dir.filePath("baked.mp4"));
    // The baked copy is made from the tagged one, which is made from the stored one, so checking
    // the last of the chain is enough to go on.
    ASSERT_FALSE(baked.isEmpty());

    const MediaInfo info = probeMedia(tagged);
    // The sign is left open: a quarter turn either way swaps width and height alike.
    EXPECT_EQ(std::abs(info.rotation), 90);
    EXPECT_EQ(info.storedSize(), (VideoSize{320, 180}));
    EXPECT_EQ(probeVideoSize(tagged), (VideoSize{180, 320}));
    EXPECT_EQ(probeVideoSize(baked), (VideoSize{180, 320}));
    // With the turn in the pixels no rotation may remain, or the size would be swapped a second
    // time.
    EXPECT_EQ(probeMedia(baked).rotation, 0);
    // Without ffprobe the size comes from ffmpeg's description: turned too.
    const QString description =
        runFFmpegCapturingOutput({QStringLiteral("Reading a test file"), {}}, {"-i", tagged}, true);
    // parseStreamSize takes the turn from the display matrix lines and must agree with the size
    // probeVideoSize gave for the same file.
    EXPECT_EQ(parseStreamSize(description), (VideoSize{180, 320})) << description.toStdString();
}

TEST(MediaProbes, OneReadingAnswersEveryQuestion) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("a.mp4"), {.seconds = 2.0, .width = 320, .height = 180});
    // The smaller probes pick their answers from this structure, so a wrong field here would show
    // in each of them that uses it.
    const MediaInfo info = probeMedia(video);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.storedSize(), (VideoSize{320, 180}));
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_NEAR(info.duration, 2.0, 0.1);
    EXPECT_NEAR(info.frameRate, 25.0, 0.01);
    EXPECT_EQ(info.rotation, 0);
}

// Each case sets literal ffprobe JSON against the whole structure it should give. Fields not set
// in an expected value keep their defaults, so they also check that nothing is made up for what
// the JSON leaves out.
TEST(MediaProbes, ReadsTheProbeAnswer) {
    struct Case {
        const char* name;
        const char* json;
        MediaInfo expected;
    };
    // The picture stream here states no length of its own, so videoDuration stays 0 and
    // pictureSeconds() would give the container's 4.5.
    MediaInfo rotated;
    rotated.duration = 4.5;
    rotated.hasVideo = true;
    rotated.hasAudio = true;
    rotated.width = 1920;
    rotated.height = 1080;
    rotated.rotation = -90;
    rotated.frameRate = 30000.0 / 1001.0;
    rotated.videoCodec = "hevc";
    rotated.audioCodec = "aac";
    rotated.audioDuration = 4.4;
    rotated.audioSampleRate = 48000;
    rotated.audioChannels = 2;
    // The cover is skipped before any picture field is filled, so hasVideo stays false and its
    // 600x600 must not appear as a size.
    MediaInfo cover;
    cover.duration = 3.0;
    cover.hasAudio = true;
    cover.audioCodec = "mp3";
    // The container's "N/A" reads as 0, so the picture stream's 7.25 fills both `duration` and
    // `videoDuration`.
    MediaInfo fromStream;
    fromStream.duration = 7.25;
    fromStream.hasVideo = true;
    fromStream.width = 640;
    fromStream.height = 360;
    fromStream.rotation = 90;
    fromStream.frameRate = 25.0;
    fromStream.videoCodec = "vp9";
    fromStream.videoDuration = 7.25;
    // Matroska: ffprobe's stream "duration" is the file's, the muxer's tag
    // the picture's own (one frame over 20 s of sound here).
    MediaInfo matroska;
    matroska.duration = 20.023;
    matroska.hasVideo = true;
    matroska.hasAudio = true;
    matroska.width = 320;
    matroska.height = 240;
    matroska.frameRate = 25.0;
    matroska.videoCodec = "h264";
    matroska.audioCodec = "aac";
    // The tag wins over the stream's "duration": "00:00:00.063000000" gives 0 * 3600 + 0 * 60 +
    // 0.063, although the same stream also says 20.023.
    matroska.videoDuration = 0.063;
    matroska.audioDuration = 20.023;
    // WebM: the sound stops at 4.051 s of a 10-s file, and says so only in
    // its tag.
    MediaInfo webm;
    webm.duration = 10.0;
    webm.hasVideo = true;
    webm.hasAudio = true;
    webm.width = 160;
    webm.height = 90;
    webm.frameRate = 15.0;
    webm.videoCodec = "vp9";
    webm.audioCodec = "opus";
    webm.videoDuration = 10.0;
    webm.audioDuration = 4.051;
    webm.audioSampleRate = 48000;
    webm.audioChannels = 1;
    // A variable-rate phone recording whose nominal rate is its time base.
    MediaInfo phone;
    phone.duration = 4.4;
    phone.hasVideo = true;
    phone.width = 1920;
    phone.height = 1080;
    // 90000 is above the limit of 240, so the average is taken: 4050000 / 132041, about 30.67
    // frames per second.
    phone.frameRate = 4050000.0 / 132041.0;
    phone.videoCodec = "h264";
    // The same recording with an average of "0/0": a zero denominator reads as 0, and 0 stands for
    // an unknown rate. probeFrameRate would turn it into 30.
    MediaInfo ticksOnly = phone;
    ticksOnly.frameRate = 0.0;
    const Case cases[] = {
        {"quarter turn, stream side data",
         R"({"format":{"duration":"4.500000"},"streams":[
             {"codec_type":"video","codec_name":"hevc","width":1920,"height":1080,
              "r_frame_rate":"30000/1001","side_data_list":[{"rotation":-90}]},
             {"codec_type":"audio","codec_name":"aac","duration":"4.400000",
              "sample_rate":"48000","channels":2}]})",
         rotated},
        {"cover art is no picture",
         R"({"format":{"duration":"3.0"},"streams":[
             {"codec_type":"audio","codec_name":"mp3"},
             {"codec_type":"video","codec_name":"mjpeg","width":600,"height":600,
              "disposition":{"attached_pic":1}}]})",
         cover},
        {"duration from the picture, rotation from the tag",
         R"({"format":{"duration":"N/A"},"streams":[
             {"codec_type":"video","codec_name":"vp9","width":640,"height":360,
              "r_frame_rate":"25/1","duration":"7.25","tags":{"rotate":"90"}}]})",
         fromStream},
        {"Matroska lengths from the tags",
         R"({"format":{"duration":"20.023000"},"streams":[
             {"codec_type":"video","codec_name":"h264","width":320,"height":240,
              "r_frame_rate":"25/1","duration":"20.023000",
              "tags":{"DURATION":"00:00:00.063000000"}},
             {"codec_type":"audio","codec_name":"aac","duration":"20.023000",
              "tags":{"DURATION":"00:00:20.023000000"}}]})",
         matroska},
        {"WebM sound that stops early, its length in its tag",
         R"({"format":{"duration":"10.000000"},"streams":[
             {"codec_type":"video","codec_name":"vp9","width":160,"height":90,
              "r_frame_rate":"15/1","tags":{"DURATION":"00:00:10.000000000"}},
             {"codec_type":"audio","codec_name":"opus","sample_rate":"48000","channels":1,
              "tags":{"DURATION":"00:00:04.051000000"}}]})",
         webm},
        {"a time base of 90000 as the nominal rate: the average rate",
         R"({"format":{"duration":"4.4"},"streams":[
             {"codec_type":"video","codec_name":"h264","width":1920,"height":1080,
              "r_frame_rate":"90000/1","avg_frame_rate":"4050000/132041"}]})",
         phone},
        {"no believable rate at all",
         R"({"format":{"duration":"4.4"},"streams":[
             {"codec_type":"video","codec_name":"h264","width":1920,"height":1080,
              "r_frame_rate":"90000/1","avg_frame_rate":"0/0"}]})",
         ticksOnly},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the checks below.
        SCOPED_TRACE(c.name);
        const auto info = parseMediaInfo(QByteArray(c.json));
        ASSERT_TRUE(info.has_value());
        EXPECT_DOUBLE_EQ(info->duration, c.expected.duration);
        EXPECT_EQ(info->hasVideo, c.expected.hasVideo);
        EXPECT_EQ(info->hasAudio, c.expected.hasAudio);
        EXPECT_EQ(info->storedSize(), c.expected.storedSize());
        EXPECT_EQ(info->rotation, c.expected.rotation);
        // The rate is a quotient of two parsed numbers, so a tiny absolute tolerance is allowed.
        EXPECT_NEAR(info->frameRate, c.expected.frameRate, 1e-9);
        EXPECT_EQ(info->videoCodec, c.expected.videoCodec);
        EXPECT_EQ(info->audioCodec, c.expected.audioCodec);
        EXPECT_DOUBLE_EQ(info->audioDuration, c.expected.audioDuration);
        EXPECT_DOUBLE_EQ(info->videoDuration, c.expected.videoDuration);
        EXPECT_EQ(info->audioSampleRate, c.expected.audioSampleRate);
        EXPECT_EQ(info->audioChannels, c.expected.audioChannels);
    }
    // Asked of the expected values, whose stored size and rotation the loop has compared with the
    // parsed ones. Both signs of a quarter turn swap the sides.
    EXPECT_EQ(rotated.displaySize(), (VideoSize{1080, 1920}));
    EXPECT_EQ(fromStream.displaySize(), (VideoSize{360, 640}));
    // Text that is no JSON object gives nothing at all, unlike an object without streams, which
    // gives a MediaInfo with its defaults.
    EXPECT_FALSE(parseMediaInfo("not json").has_value());
}

// A picture of one frame over a sound is told from a moving one, in MP4 as
// in Matroska, and so is one of a few frames under a much longer sound (a
// copy of a still can hold two); a few frames under as long a sound move.
// No picture, or no media, is none.
TEST(MediaProbes, APictureOfOneFrameIsAStill) {
    QTemporaryDir dir;
    const QString soundOnly = dir.filePath("sound.m4a");
    ASSERT_TRUE(
        fx::runFFmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac", "-y", soundOnly}));
    // One picture is a still whatever the sound. Two pictures lasting 0.08 s under 10 s of sound
    // pass both tests, 10 being more than 4 * 0.08 = 0.32 and more than 0.08 + 1. Five are still
    // few enough to be compared, but 0.2 s of sound is less than 4 * 0.2 = 0.8, so they move. With
    // sound only there is no packet count to read, and the garbage file's error is caught; both
    // give false.
    const struct {
        const char* name;
        QString path;
        bool still;
    } cases[] = {
        {"one frame, MP4", fx::makeVideoWithShortSound(dir.filePath("still.mp4"), 0.04, 3.0), true},
        {"one frame, Matroska", fx::makeVideoWithShortSound(dir.filePath("still.mkv"), 0.04, 3.0),
         true},
        {"two frames under 10 s of sound, Matroska",
         fx::makeVideoWithShortSound(dir.filePath("two.mkv"), 0.08, 10.0), true},
        {"two frames under 10 s of sound, MP4",
         fx::makeVideoWithShortSound(dir.filePath("two.mp4"), 0.08, 10.0), true},
        {"five frames under as long a sound",
         fx::makeVideoWithShortSound(dir.filePath("five.mp4"), 0.2, 0.2), false},
        {"moving", fx::makeVideo(dir.filePath("moving.mp4"), {.seconds = 1.0}), false},
        {"sound only", soundOnly, false},
        {"not media", fx::makeGarbageFile(dir.filePath("garbage.mp4")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table builds its files before the loop starts, so a sample that could not be made
        // shows up here, under its own case name.
        ASSERT_FALSE(c.path.isEmpty());
        EXPECT_EQ(probeIsStillPicture(c.path), c.still);
    }
}

// A file that states its length keeps it, even when its data stops short of
// it; one that states none anywhere (a browser's recording) has it from where
// its last picture and sound packets end, and a recording cut off part-way
// from the last packets it still holds whole.
TEST(MediaProbes, ALengthIsReadFromTheLastPacketsWhereNoneIsStated) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    // Has ffmpeg's Matroska and WebM muxer write as for a live stream, the way to get files that
    // state no length.
    const QStringList live{"-live", "1"};
    // The stated files must keep the 6 s they were made with; the live ones get theirs from
    // fillUnstatedLength, where the file's length is the longer of the two streams. Sound stopping
    // at 3 s under a 6 s picture thus gives 6, 6 and 3.
    const struct {
        const char* name;
        QString path;
        double duration;
        double picture;  // 0: no picture
        double sound;    // 0: no sound
        // Allowed difference in seconds. The cut recording has a wider one, 2.7 give or take 0.4,
        // because half of the bytes is not exactly half of the time.
        double within = 0.05;
    } cases[] = {
        {"MP4", fx::makeRecording(at("stated.mp4"), 6.0, 6.0), 6.0, 6.0, 6.0},
        {"WebM", fx::makeRecording(at("stated.webm"), 6.0, 6.0), 6.0, 6.0, 6.0},
        {"WebM as a recorder writes it", fx::makeRecording(at("live.webm"), 6.0, 6.0, live), 6.0,
         6.0, 6.0},
        {"Matroska written live", fx::makeRecording(at("live.mkv"), 6.0, 6.0, live), 6.0, 6.0, 6.0},
        {"recorded WebM whose sound stops at 3 s",
         fx::makeRecording(at("short.webm"), 6.0, 3.0, live), 6.0, 6.0, 3.0},
        {"recorded WebM whose picture stops at 2 s",
         fx::makeRecording(at("still.webm"), 2.0, 6.0, live), 6.0, 2.0, 6.0},
        {"recorded WebM without sound", fx::makeRecording(at("silent.webm"), 6.0, 0.0, live), 6.0,
         6.0, 0.0},
        {"recorded WebM of sound alone", fx::makeRecording(at("sound.webm"), 0.0, 6.0, live), 6.0,
         0.0, 6.0},
        // Cut off at half its bytes: a little before 3 s of the 6.
        {"recorded WebM cut off part-way",
         fx::truncatedCopy(fx::makeRecording(at("whole-live.webm"), 6.0, 6.0, live),
                           at("cut-live.webm"), 0.5),
         2.7, 2.7, 2.7, 0.4},
        {"WebM stating 6 s, cut off part-way",
         fx::truncatedCopy(fx::makeRecording(at("whole.webm"), 6.0, 6.0), at("cut.webm"), 0.5), 6.0,
         6.0, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        const MediaInfo info = probeMedia(c.path);
        EXPECT_NEAR(info.duration, c.duration, c.within);
        // An expected length of 0 means that the stream itself must be absent.
        EXPECT_EQ(info.hasVideo, c.picture > 0);
        EXPECT_EQ(info.hasAudio, c.sound > 0);
        // Without a picture stream, pictureSeconds() falls back to the file's length and would
        // give 6 for the recording of sound alone, so it is compared only where there is a
        // picture. The sound below is treated the same way.
        if (c.picture > 0) {
            EXPECT_NEAR(info.pictureSeconds(), c.picture, c.within);
        }
        if (c.sound > 0) {
            EXPECT_NEAR(info.soundSeconds(), c.sound, c.within);
        }
        // The separate question must give the same length as the full reading, also where that
        // length had to be worked out from the packets.
        EXPECT_NEAR(probeDuration(c.path), c.duration, c.within);
    }
}

// The length read from the last packets is where ffmpeg's own reading of
// every packet ends, and a file that is no Matroska gives none.
TEST(MediaProbes, TheLastPacketsEndWhereFFmpegReadsThem) {
    QTemporaryDir dir;
    // Clusters of at most 500 ms, with the sound ending a second before the picture, put the last
    // sound packet some clusters before the end; looking at the final cluster alone would miss it.
    const QString live = fx::makeRecording(dir.filePath("live.webm"), 5.0, 4.0,
                                           {"-live", "1", "-cluster_time_limit", "500"});
    ASSERT_FALSE(live.isEmpty());
    const auto ends = readMatroskaPacketEnds(live);
    ASSERT_TRUE(ends);
    // ffprobe's packets, "stream,pts,duration" each.
    const QString packets =
        runProbe({"-v", "error", "-show_entries", "packet=stream_index,pts_time,duration_time",
                  "-of", "csv=p=0", live});
    // Indexed by ffprobe's stream number; the checks below rely on the recording having its
    // picture as stream 0 and its sound as stream 1.
    double lastEnd[2] = {0.0, 0.0};
    for (const QString& line : packets.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(',');
        if (f.size() < 3) continue;
        const int stream = f[0].toInt();
        // Guards the index into the two-element array. The largest end is kept rather than the
        // last line's, since packets are listed in file order, which need not be the order in
        // which they end.
        if (stream == 0 || stream == 1)
            lastEnd[stream] = std::max(lastEnd[stream], f[1].toDouble() + f[2].toDouble());
    }
    // Matroska times are whole milliseconds at the usual time scale, so the two readings may
    // differ by a little rounding.
    EXPECT_NEAR(ends->picture, lastEnd[0], 0.005);
    EXPECT_NEAR(ends->sound, lastEnd[1], 0.005);

    // A sound MP4 shows that the refusal is about the container, not about damage; the garbage
    // file covers data that is no media, whatever its name ends in.
    const QString mp4 = fx::makeRecording(dir.filePath("other.mp4"), 2.0, 2.0);
    ASSERT_FALSE(mp4.isEmpty());
    EXPECT_FALSE(readMatroskaPacketEnds(mp4));
    EXPECT_FALSE(readMatroskaPacketEnds(fx::makeGarbageFile(dir.filePath("garbage.webm"))));
}
