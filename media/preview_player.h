#pragma once

class QAudioOutput;
class QMediaPlayer;
class QObject;

namespace vantorel::media {

// Whether a preview player may be heard at all. `off` is for a player whose
// sound is never wanted (a silent second view of the same clip).
enum class PreviewSound { whereAvailable, off };

// A media player for the application's previews (editor, cards, montage,
// voice-over takes) with its audio output. The output always exists, so
// volume and mute can be set either way, but it is attached to the player
// only when the machine has a sound device: Qt's ffmpeg backend crashes its
// audio thread when it plays into an output with no device behind it, so
// without one the picture plays silently. Of a file with several sound
// tracks it plays the first, the one every other step reads. Both are
// children of `parent`.
struct PreviewPlayer {
    QMediaPlayer* player = nullptr;
    QAudioOutput* audio = nullptr;
    bool audible = false;  // the output is attached to the player
};

PreviewPlayer makePreviewPlayer(QObject* parent, PreviewSound sound = PreviewSound::whereAvailable);

// True when the machine lists at least one sound output device.
bool hasAudioOutputDevice();

}  // namespace vantorel::media
