#pragma once

#include "captions/caption_line.h"
#include "core/cancellation.h"
#include "core/transcript_segment.h"
#include "editor/editor_values.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

namespace vantorel::treatments {
class ClipAudioViewModel;
}  // namespace vantorel::treatments

namespace vantorel::editor {

// What the voice-over model reads of the open clip, as it is at the moment
// it reads it, and what it changes beside itself. Every member is set except
// `transcribe`, which is empty when the editor has no speech engine.
struct VoiceOverDraft {
    QUuid clipId;
    // The clip's range on the source.
    std::function<TrimRange()> range;
    // Where scratch files go (made when missing).
    std::function<QString()> workFolder;
    // The token of the editor's background work: cancelled when it closes.
    std::function<core::CancellationToken()> backgroundToken;
    // The speech engine: a 16 kHz mono WAV in, segments on its timeline out.
    // Called off the main thread.
    std::function<core::TranscriptSegments(const QString& wav, const core::CancellationToken&)>
        transcribe;

    // The preview plays the clip from its start; pauses; the time it is at
    // while it plays, nothing while it does not (or cannot) play.
    std::function<void()> playFromStart;
    std::function<void()> pausePreview;
    std::function<std::optional<double>()> playingTime;

    // The captions' transcription state, which the clip's other
    // transcriptions share: whether the captions are being synced to the
    // clip's audio, whether a transcription runs, its status line, and the
    // word that any of these changed.
    std::function<bool()> isSyncingCaptions;
    std::function<bool()> isTranscribing;
    std::function<void(bool)> setTranscribing;
    std::function<void(const QString&)> setTranscribeStatus;
    std::function<void()> transcriptionStateChanged;

    // The take's words, on the clip's own time line, become its captions.
    std::function<void(const captions::CaptionLines&)> showTakeCaptions;
};

// The voice-over of the open clip as the Audio tab records it: the take
// itself lives in the clip's audio model (it is saved with the clip), the
// countdown and recording run there; this model starts, stops and
// transcribes takes. The audio model's voiceOverChanged and
// recordingStateChanged tell of changes to the take. Main thread only.
class EditorVoiceOverModel : public QObject {
    Q_OBJECT
public:
    // A take plays the clip from its start and ends with the clip.
    EditorVoiceOverModel(treatments::ClipAudioViewModel& audio, VoiceOverDraft draft,
                         QObject* parent = nullptr);

    // The take's text as stored with the clip (relative to the data folder's parent).
    const std::optional<QString>& voiceOverPath() const;
    std::optional<int> voiceOverCountdown() const;
    bool isRecordingVoiceOver() const;
    // Counts down 3, 2, 1, then records while the clip plays from its start;
    // false when there is no recorder or a countdown or take is running.
    bool startVoiceOverRecording();
    void stopVoiceOverRecording();
    // Ends a countdown or take before the editor closes or reverts: a running
    // take is stopped, its file waited for and attached as an unsaved edit,
    // so the close saves it (or a revert drops it) like any other edit.
    void finishVoiceOverTake();
    // Transcribes the take into the clip's captions; the words stay with the
    // clip and never enter the project transcript. Asked while the clip's
    // captions are being synced to its audio, it waits for that to finish.
    void transcribeVoiceOver();
    // The captions' transcription state changed: a take waiting for a
    // caption sync is transcribed once the sync has ended.
    void captionTranscriptionChanged();
    // Detaches the take; its file goes when a save without it succeeds.
    void deleteVoiceOver();
    // Plays the take over the muted clip from its start.
    void playVoiceOverPreview();

private:
    treatments::ClipAudioViewModel& audio_;
    VoiceOverDraft draft_;
    bool waitingForCaptionSync_ = false;
    QTimer takeEndTimer_;
};

}  // namespace vantorel::editor
