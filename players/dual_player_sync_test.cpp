#include "players/dual_player_sync.h"

#include "testing/event_loop.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

namespace vantorel::players {
namespace {

TEST(DualPlayerSyncTest, CorrectionTable) {
    const struct {
        qint64 primary, follower;
        bool playing;
        std::optional<qint64> seek;
    } cases[] = {
        {1000, 1000, true, std::nullopt},
        {1000, 1100, true, std::nullopt},
        {1000, 1200, true, 1000},
        {5000, 4000, true, 5000},
        {1000, 1015, false, std::nullopt},
        {1000, 1050, false, 1000},
        {0, 3000, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DualPlayerSync::correction(c.primary, c.follower, c.playing), c.seek)
            << c.primary << " " << c.follower << " " << c.playing;
}

TEST(DualPlayerSyncTest, FollowerKeepsInStepWithARealPrimary) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 5.0;
    fixture.width = 160;
    fixture.height = 120;
    fixture.withAudio = false;
    const QString video = vantorel::testing::makeVideo(dir.filePath("two.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());

    // Each player shows its picture somewhere, as on screen: the ffmpeg media
    // backend keeps a player's clock running only while an output takes frames.
    QMediaPlayer primary;
    QMediaPlayer follower;
    QVideoSink primarySink;
    QVideoSink followerSink;
    primary.setVideoSink(&primarySink);
    follower.setVideoSink(&followerSink);
    DualPlayerSync sync;
    sync.attach(&primary, &follower);
    primary.setSource(QUrl::fromLocalFile(video));
    EXPECT_EQ(follower.source(), primary.source());

    primary.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.position() > 500; }, 15000));
    EXPECT_EQ(follower.playbackState(), QMediaPlayer::PlayingState);
    // Positions are sampled while both play; a loaded machine may need a few
    // correction rounds before the follower is in step.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::llabs(primary.position() - follower.position()) <= 250; }, 5000))
        << primary.position() << " vs " << follower.position();

    primary.pause();
    primary.setPosition(3000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return follower.playbackState() == QMediaPlayer::PausedState &&
                   std::llabs(follower.position() - primary.position()) <=
                       DualPlayerSync::pausedToleranceMs;
        },
        10000));

    sync.detach();
    primary.setPosition(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.position() < 1000; }));
    vantorel::testing::processPendingEvents();
    EXPECT_GT(follower.position(), 2000);  // no longer followed
}

}  // namespace
}  // namespace vantorel::players
