#include "editor/player_backend.h"
#include "editor/clip_editor_test_support.h"
#include "media/preview_player.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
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
    // Open: loaded, or already buffered for the picture it shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto status = player.mediaPlayer()->mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
        },
        10000));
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

// A player that has not played shows the picture at its position: when the
// media opens, after each seek, and after it is given other media.
TEST(QtPlayerBackend, ShowsThePictureAtItsPositionWithoutPlaying) {
    QTemporaryDir dir;
    const QString scenes =
        testing::makeSceneVideo(dir.filePath("scenes.mp4"), {"red", "lime", "blue", "yellow"}, 1.0);
    const QString other =
        testing::makeSceneVideo(dir.filePath("other.mp4"), {"white", "magenta", "cyan"}, 1.0);
    ASSERT_FALSE(scenes.isEmpty());
    ASSERT_FALSE(other.isEmpty());

    QtPlayerBackend player;
    player.mediaPlayer()->setAudioOutput(nullptr);
    QVideoSink preview;
    player.setVideoSink(&preview);
    testsupport::ShownColour shown(preview);
    player.setSource(scenes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::red); }, 10000)) << "opened";
    player.seek(2.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::blue); }, 10000)) << "seek";
    player.seek(1.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::green); }, 10000)) << "seek back";
    player.setSource(other);
    player.seek(2.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::cyan); }, 10000)) << "new media";
    EXPECT_FALSE(player.isPlaying());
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
