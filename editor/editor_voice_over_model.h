#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace vantorel::editor {

class ClipEditorViewModel;

// The voice-over of the open clip as the Audio tab records it: the take
// itself lives in the draft's audio model (it is saved with the clip), the
// countdown and recording run there; this model starts, stops and
// transcribes takes. The draft's voiceOverChanged and the caption text
// model's transcriptionStateChanged tell of changes. Main thread only.
class EditorVoiceOverModel : public QObject {
    Q_OBJECT
public:
    explicit EditorVoiceOverModel(ClipEditorViewModel& draft);
    // Once the draft's audio model exists: a take plays the clip from its
    // start and ends with the clip.
    void followRecording();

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
    // Detaches the take; its file goes when a save without it succeeds.
    void deleteVoiceOver();
    // Plays the take over the muted clip from its start.
    void playVoiceOverPreview();

private:
    ClipEditorViewModel& draft_;
    bool waitingForCaptionSync_ = false;
    QTimer takeEndTimer_;
};

}  // namespace vantorel::editor
