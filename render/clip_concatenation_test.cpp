#include "render/clip_concatenation.h"
#include "media/media_probes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::media;
using namespace vantorel::render;
namespace fx = vantorel::testing;

TEST(ClipConcatenation, FrameRateRule) {
    EXPECT_EQ(concatenationFrameRate(0), 30);
    EXPECT_EQ(concatenationFrameRate(25), 25);
    EXPECT_EQ(concatenationFrameRate(12), 24);
    EXPECT_EQ(concatenationFrameRate(60), 60);
}

TEST(ClipConcatenation, MainClipAloneWritesNothing) {
    QTemporaryDir dir;
    const QString main = fx::makeVideo(dir.filePath("main.mp4"), {.seconds = 1.0});
    concatenateClips(std::nullopt, main, std::nullopt, dir.filePath("out.mp4"), {});
    EXPECT_FALSE(QFile::exists(dir.filePath("out.mp4")));
}

// A silent landscape intro before a portrait main clip: the intro is fitted
// into the main clip's frame, and its silent stand-in track lasts exactly as
// long as the intro, so the joined file is intro + main long.
TEST(ClipConcatenation, SilentIntroKeepsItsOwnLength) {
    QTemporaryDir dir;
    const QString intro =
        fx::makeVideo(dir.filePath("intro.mp4"),
                      {.seconds = 1.5, .width = 320, .height = 180, .withAudio = false});
    const QString main =
        fx::makeVideo(dir.filePath("main.mp4"), {.seconds = 2.0, .width = 180, .height = 320});
    const QString outro =
        fx::makeVideo(dir.filePath("outro.mp4"),
                      {.seconds = 1.0, .width = 180, .height = 320, .withAudio = false});
    const QString out = dir.filePath("joined.mp4");
    concatenateClips(intro, main, std::nullopt, out, {});
    EXPECT_NEAR(fx::probeDuration(out), 3.5, 0.15);
    EXPECT_EQ(probeVideoSize(out), (VideoSize{180, 320}));
    EXPECT_TRUE(probeHasAudioStream(out));

    const QString all = dir.filePath("all.mp4");
    exporting::ExportSettings settings;
    settings.codec = exporting::ExportCodec::h265;
    concatenateClips(intro, main, outro, all, settings);
    EXPECT_NEAR(fx::probeDuration(all), 4.5, 0.15);
}
