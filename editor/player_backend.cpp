#include "editor/player_backend.h"

#include "media/preview_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <cmath>

namespace vantorel::editor {

QtPlayerBackend::QtPlayerBackend(QObject* parent) : PlayerBackend(parent) {
    const media::PreviewPlayer made = media::makePreviewPlayer(this);
    player_ = made.player;
    audio_ = made.audio;
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia && player_->error() == QMediaPlayer::NoError)
            emit failed(QStringLiteral("The media could not be opened."));
        // The player drops a position set before the media was open.
        if (s == QMediaPlayer::LoadedMedia && pendingSeekMs_) {
            player_->setPosition(*pendingSeekMs_);
            pendingSeekMs_.reset();
        }
        // New media shows no picture until it plays or is paused: paused, it
        // shows the frame at its position at once.
        if (s == QMediaPlayer::LoadedMedia &&
            player_->playbackState() != QMediaPlayer::PlayingState)
            player_->pause();
    });
}

QtPlayerBackend::~QtPlayerBackend() = default;

void QtPlayerBackend::setSource(const QString& path) {
    source_ = path;
    pendingSeekMs_.reset();
    player_->setSource(QUrl::fromLocalFile(path));
}

QString QtPlayerBackend::source() const {
    return source_;
}
void QtPlayerBackend::play() {
    player_->play();
}
void QtPlayerBackend::pause() {
    player_->pause();
}

void QtPlayerBackend::seek(double seconds) {
    // QMediaPlayer has no completion callback; the position is taken at once,
    // so the seek counts as done after this turn of the event loop.
    const qint64 ms =
        std::isfinite(seconds) ? qint64(std::llround(std::max(seconds, 0.0) * 1000)) : 0;
    const auto status = player_->mediaStatus();
    if (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::NoMedia)
        pendingSeekMs_ = ms;
    player_->setPosition(ms);
    // A stopped player (one that never played, or ran to the end) moves
    // without showing where; paused, it shows the frame it landed on.
    if (player_->playbackState() == QMediaPlayer::StoppedState &&
        (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
         status == QMediaPlayer::EndOfMedia))
        player_->pause();
    QMetaObject::invokeMethod(
        this, [this, seconds] { emit seekFinished(seconds); }, Qt::QueuedConnection);
}

double QtPlayerBackend::position() const {
    return double(player_->position()) / 1000.0;
}

bool QtPlayerBackend::isPlaying() const {
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

void QtPlayerBackend::setVolume(double volume) {
    audio_->setVolume(float(volume));
}
void QtPlayerBackend::setMuted(bool muted) {
    audio_->setMuted(muted);
}
void QtPlayerBackend::setVideoSink(QVideoSink* sink) {
    player_->setVideoSink(sink);
}

}  // namespace vantorel::editor
