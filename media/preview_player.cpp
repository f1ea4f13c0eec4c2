#include "media/preview_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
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
