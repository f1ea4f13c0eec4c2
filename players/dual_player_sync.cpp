/*
 * Keeps a follower QMediaPlayer on the source, rate, playback state and position of a primary one.
 * attach connects the signals, starts a timer and does one full sync. Source, state and rate are
 * then copied when the primary reports a change, while the position is compared again and again
 * and corrected only when it has drifted too far. The sync methods do nothing unless both players
 * are set.
 */
#include "players/dual_player_sync.h"

#include <QMediaPlayer>

#include <cstdlib>

namespace vantorel::players {

DualPlayerSync::DualPlayerSync(QObject* parent) : QObject(parent) {
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, &DualPlayerSync::syncPosition);
}

DualPlayerSync::~DualPlayerSync() {
    detach();
}

std::optional<qint64> DualPlayerSync::correction(qint64 primaryMs, qint64 followerMs,
                                                 bool playing) {
    const qint64 tolerance = playing ? playingToleranceMs : pausedToleranceMs;
    // A difference equal to the tolerance still passes: were it 100, 1000 against 1100 would be
    // left alone and 1101 would be sent to 1000.
    if (std::llabs(primaryMs - followerMs) <= tolerance) return std::nullopt;
    return primaryMs;
}

void DualPlayerSync::attach(QMediaPlayer* primary, QMediaPlayer* follower) {
    // Drops the old connections first, so attaching twice does not run each handler twice. If the
    // check below fails, the object stays detached with its timer stopped.
    detach();
    if (!primary || !follower || primary == follower) return;
    primary_ = primary;
    follower_ = follower;
    connections_ << connect(primary, &QMediaPlayer::sourceChanged, this, [this] { syncNow(); });
    connections_ << connect(primary, &QMediaPlayer::playbackStateChanged, this,
                            [this] { syncState(); });
    connections_ << connect(primary, &QMediaPlayer::playbackRateChanged, this,
                            [this] { syncState(); });
    connections_ << connect(primary, &QMediaPlayer::positionChanged, this,
                            [this] { syncPosition(); });
    connections_ << connect(
        follower, &QMediaPlayer::mediaStatusChanged, this,
        [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                syncPosition();
        });
    timer_.start();
    syncNow();
}

void DualPlayerSync::detach() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    timer_.stop();
    primary_ = nullptr;
    follower_ = nullptr;
}

void DualPlayerSync::syncNow() {
    // The source goes first, because state and position apply to the media that is loaded.
    syncSource();
    syncState();
    syncPosition();
}

void DualPlayerSync::syncSource() {
    if (!primary_ || !follower_) return;
    if (follower_->source() != primary_->source()) follower_->setSource(primary_->source());
}

void DualPlayerSync::syncState() {
    if (!primary_ || !follower_) return;
    // Comes before the early return below, so a rate change is copied even when both players are
    // in the same state.
    if (follower_->playbackRate() != primary_->playbackRate())
        follower_->setPlaybackRate(primary_->playbackRate());
    const auto state = primary_->playbackState();
    if (follower_->playbackState() == state) return;
    switch (state) {
        case QMediaPlayer::PlayingState:
            // Seeks before play() so that playback starts from the primary's position.
            follower_->setPosition(primary_->position());
            follower_->play();
            break;
        case QMediaPlayer::PausedState:
            follower_->pause();
            follower_->setPosition(primary_->position());
            break;
        case QMediaPlayer::StoppedState:
            follower_->stop();
            break;
    }
}

void DualPlayerSync::syncPosition() {
    if (!primary_ || !follower_ || primary_->source().isEmpty()) return;
    const bool playing = primary_->playbackState() == QMediaPlayer::PlayingState;
    // While playing, give a seek time to land before judging the drift again.
    if (playing && lastSeek_.isValid() && lastSeek_.elapsed() < 400) return;
    // After a seek on one 250 ms tick, the next tick is skipped and the one at 500 ms judges
    // again. While paused there is no such wait.
    if (const auto target = correction(primary_->position(), follower_->position(), playing)) {
        follower_->setPosition(*target);
        lastSeek_.start();
    }
}

}  // namespace vantorel::players
