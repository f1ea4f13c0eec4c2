#include "media/preview_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>

Q_LOGGING_CATEGORY(lcPlayback, "vantorel.media.playback")

namespace vantorel::media {

bool hasAudioOutputDevice() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

PreviewPlayer makePreviewPlayer(QObject* parent, PreviewSound sound) {
    PreviewPlayer made;
    made.player = new QMediaPlayer(parent);
    made.audio = new QAudioOutput(parent);
    // The player itself would play the track flagged as the default, which
    // need not be the one transcribed: the preview plays the file's first.
    // Queued: the backend announces the tracks while it is still opening the
    // file, and a track chosen then brings it down; so does one chosen for a
    // player with no output, which is heard by no one anyway.
    QMediaPlayer* player = made.player;
    QObject::connect(
        player, &QMediaPlayer::tracksChanged, player,
        [player] {
            if (player->audioOutput() && player->audioTracks().size() > 1 &&
                player->activeAudioTrack() != 0)
                player->setActiveAudioTrack(0);
        },
        Qt::QueuedConnection);
    if (sound == PreviewSound::off) return made;
    if (!hasAudioOutputDevice()) {
        qCInfo(lcPlayback) << "[Playback] No audio output device; the preview plays silently";
        return made;
    }
    made.player->setAudioOutput(made.audio);
    made.audible = true;
    return made;
}

}  // namespace vantorel::media
