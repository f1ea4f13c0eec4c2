#include "media/audio_service.h"
#include "media/ffmpeg_arguments.h"
#include "media/media_transcodes.h"
#include "media/preview_player.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

constexpr double kSeconds = 4.0;
// The fixture's first track is at about 0.35, its second at about 0.014.
constexpr double kTalkLevel = 0.25;

}  // namespace

// A file with the talk on its first sound track and music on a second one
// flagged to play by default: the transcription, the waveform, the master (on
// both its roads) and the proxy each read the talk, and the files written
// hold it alone.
TEST(SoundTrack, EveryRoadReadsTheFirstOfTwoSoundTracks) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString source;
        MasterRoute route;
    };
    const Case cases[] = {
        {"Matroska at 25 fps", fx::makeTwoSoundTrackVideo(dir.filePath("two.mkv"), kSeconds, 25),
         MasterRoute::encodeVideo},
        {"MP4 at 30 fps", fx::makeTwoSoundTrackVideo(dir.filePath("two.mp4"), kSeconds, 30),
         MasterRoute::copyVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.isEmpty());
        ASSERT_EQ(fx::soundTrackCount(c.source), 2);
        const QString stem = dir.filePath(QFileInfo(c.source).suffix());

        const QString speech = stem + "-speech.wav";
        extractAudio(c.source, speech);
        EXPECT_GT(fx::soundLevel(speech), kTalkLevel) << "transcription input";

        const QVector<float> wave = extractWaveformSamples(c.source, 1 << 24);
        EXPECT_NEAR(double(wave.size()), kSeconds * 4000.0, 0.05 * kSeconds * 4000.0)
            << "one track's length";
        const float peak =
            wave.isEmpty()
                ? 0.0f
                : std::abs(*std::max_element(wave.begin(), wave.end(), [](float a, float b) {
                      return std::abs(a) < std::abs(b);
                  }));
        EXPECT_GT(peak, 0.3f) << "the waveform is the talk's";

        const CFRMasterPlan plan = planCFRMaster(c.source);
        EXPECT_EQ(plan.route, c.route);
        EXPECT_FALSE(plan.linkable);
        const CFRMasterResult master = makeCFRMaster(c.source, kSeconds, plan);
        EXPECT_EQ(fx::soundTrackCount(master.path), 1) << "master";
        EXPECT_GT(fx::soundLevel(master.path), kTalkLevel) << "master";
        QFile::remove(master.path);

        const QString proxy = stem + "-proxy.mp4";
        makeEditingProxy(c.source, proxy);
        EXPECT_EQ(fx::soundTrackCount(proxy), 1) << "proxy";
        EXPECT_GT(fx::soundLevel(proxy), kTalkLevel) << "proxy";
    }
}

// Choosing the track leaves a file without sound as it was: its master and
// proxy are made, with no sound track.
TEST(SoundTrack, ASilentSourceStillGetsItsMasterAndProxy) {
    QTemporaryDir dir;
    for (const int fps : {25, 30}) {
        SCOPED_TRACE(fps);
        const QString source = fx::makeVideo(dir.filePath(QString("silent%1.mp4").arg(fps)),
                                             {.seconds = 2.0, .fps = fps, .withAudio = false});
        ASSERT_FALSE(source.isEmpty());
        const CFRMasterResult master = makeCFRMaster(source, 2.0);
        EXPECT_EQ(fx::soundTrackCount(master.path), 0);
        EXPECT_NEAR(fx::probeDuration(master.path), 2.0, 0.1);
        QFile::remove(master.path);
        const QString proxy = dir.filePath(QString("proxy%1.mp4").arg(fps));
        makeEditingProxy(source, proxy);
        EXPECT_EQ(fx::soundTrackCount(proxy), 0);
        EXPECT_NEAR(fx::probeDuration(proxy), 2.0, 0.1);
    }
}

TEST(SoundTrack, OneTrackNamedForMapsAndGraphs) {
    EXPECT_EQ(soundTrack(), "0:a:0");
    EXPECT_EQ(soundTrack(2), "2:a:0");
    EXPECT_EQ(soundTrackInput(), "[0:a]");
    EXPECT_EQ(pictureAndSoundMaps(), (QStringList{"-map", "0:V:0?", "-map", "0:a:0?"}));
}

// The preview player plays the first track too, not the one flagged as the
// default.
TEST(SoundTrack, ThePreviewPlaysTheFirstTrack) {
    QTemporaryDir dir;
    const QString source = fx::makeTwoSoundTrackVideo(dir.filePath("two.mkv"), kSeconds, 25);
    ASSERT_FALSE(source.isEmpty());
    QObject owner;
    const PreviewPlayer made = makePreviewPlayer(&owner);
    // As on a machine with a sound device; never played, so none is needed.
    if (!made.audible) made.player->setAudioOutput(made.audio);
    made.player->setSource(QUrl::fromLocalFile(source));
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.player->audioTracks().size() == 2; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.player->activeAudioTrack() == 0; }, 5000));
}
