#include "editor/player_backend.h"
#include "media/preview_player.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

namespace vantorel::editor {
namespace {

// The Qt player opens a generated video, takes a seek without playing and
// reports the seek as finished; a file it cannot read is reported as a failure.
TEST(QtPlayerBackend, SeeksAndReportsUnreadableMedia) {
    QTemporaryDir dir;
    testing::VideoFixture spec;
    spec.seconds = 4.0;
    spec.withAudio = false;
    const QString video = testing::makeVideo(dir.filePath("clip.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());

    QtPlayerBackend player;
    player.setSource(video);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.mediaPlayer()->mediaStatus() == QMediaPlayer::LoadedMedia; }, 10000));
    QSignalSpy finished(&player, &PlayerBackend::seekFinished);
    player.seek(2.5);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_DOUBLE_EQ(finished.front().at(0).toDouble(), 2.5);
    EXPECT_NEAR(player.position(), 2.5, 0.05);
    EXPECT_FALSE(player.isPlaying());

    QSignalSpy failed(&player, &PlayerBackend::failed);
    player.setSource(testing::makeGarbageFile(dir.filePath("broken.mp4")));
    EXPECT_TRUE(!failed.isEmpty() || failed.wait(10000));
}

// Play on a machine without a sound device (the test machine has none): the
// picture plays on, silently, and volume and mute are still taken.
TEST(QtPlayerBackend, PlaysASoundTrackSilentlyWithoutASoundDevice) {
    QTemporaryDir dir;
    testing::VideoFixture spec;
    spec.seconds = 4.0;
    spec.withAudio = true;
    const QString video = testing::makeVideo(dir.filePath("clip.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());

    QtPlayerBackend player;
    QVideoSink preview;  // the editor's preview surface takes the frames
    player.setVideoSink(&preview);
    int frames = 0;
    QObject::connect(&preview, &QVideoSink::videoFrameChanged, [&] { ++frames; });
    if (!media::hasAudioOutputDevice()) {
        EXPECT_EQ(player.mediaPlayer()->audioOutput(), nullptr);
    }
    player.setVolume(0.4);
    player.setMuted(true);
    player.setSource(video);
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() > 1.0; }, 15000))
        << player.mediaPlayer()->errorString().toStdString();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GT(frames, 10);
    player.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }));
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying(); }));
}

}  // namespace
}  // namespace vantorel::editor
