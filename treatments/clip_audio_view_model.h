#pragma once

#include "core/background_work.h"
#include "treatments/audio_capture_backend.h"
#include "treatments/model/audio_adjustments.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace vantorel::treatments {

class VoiceOverService;

// The audio side of one open clip: its mix (AudioAdjustments) with the
// preview player's volume following it, and its voice-over (record with a
// countdown, stop, play back, delete, transcribe). The audio and voice-over
// panels are thin views over it. On its own it keeps its own unsaved state and
// asks for a save (`saveRequested`) 3 seconds after the last edit; a host such
// as the clip editor derives from it and takes over the protected steps below
// (edit tracking, the player, where takes go, transcription), so the mix and
// the take live here once.
class ClipAudioViewModel : public QObject {
    Q_OBJECT
public:
    // `storedVoiceOverPath` is the clip's voiceOverPath column; a path that
    // does not lie in the voice-overs folder is ignored.
    ClipAudioViewModel(VoiceOverService& service, QString clipId,
                       const AudioAdjustments& adjustments,
                       const std::optional<QString>& storedVoiceOverPath,
                       QObject* parent = nullptr);
    ~ClipAudioViewModel() override;

    VoiceOverService& service() const { return service_; }

    // ---- Mix -------------------------------------------------------------
    const AudioAdjustments& audioAdjustments() const { return adjustments_; }
    // One edit: change a copy; an equal value does nothing; otherwise publish,
    // apply to the player and, while edits are tracked, mark and autosave.
    void updateAudioAdjustments(const std::function<void(AudioAdjustments&)>& change);
    // The default mix (voice-over fields included), applied and tracked alike.
    void resetAudioAdjustments();
    // The preview player's output: volume = effective source gain within
    // 0…1, muted with the mix.
    void setPreviewAudioOutput(QAudioOutput* output);
    virtual void applyAudioAdjustmentsToPlayer(
        const std::optional<AudioAdjustments>& value = std::nullopt);
    // Replaces the mix and the take with a clip's stored values (opening,
    // reverting); nothing is marked as an edit.
    void load(const AudioAdjustments& adjustments,
              const std::optional<QString>& storedVoiceOverPath);

    bool editTrackingEnabled = true;
    bool suspendEditTracking = false;
    virtual bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    bool showSavedConfirmation() const { return showSavedConfirmation_; }
    // Restarts the 3-second wait before `saveRequested`.
    void scheduleAutoSave();
    void setAutoSaveDelay(int milliseconds) { autoSave_.setInterval(milliseconds); }

    // ---- Voice-over ------------------------------------------------------
    // The take's absolute path, when the clip has one.
    const std::optional<QString>& voiceOverPath() const { return voiceOverPath_; }
    // The text for the clip's voiceOverPath column (relative to the folder
    // above the data folder), or nullopt. A stored text is kept as it was
    // until the take changes.
    const std::optional<QString>& storedVoiceOverPath() const { return storedText_; }
    std::optional<int> voCountdown() const { return countdown_; }
    // True from the start of a take until its file is finished.
    bool isRecordingVO() const { return recording_; }
    bool isFinishingVO() const { return finishing_; }
    virtual bool isTranscribing() const { return transcribing_; }
    virtual std::optional<QString> transcribeStatusMessage() const { return transcribeStatus_; }
    // The last failure of a start or stop, for the panel's status line.
    QString lastError() const { return lastError_; }

    // With a microphone: counts 3, 2, 1 a second apart, then records into
    // `nextTakePath()`. Without one, or while a countdown or take runs:
    // nothing, and false.
    bool startVoiceOverRecording(const std::optional<MicrophoneInfo>& microphone);
    void setCountdownInterval(int milliseconds) { countdownTimer_.setInterval(milliseconds); }
    // Stops and saves the take in the background; does nothing unless recording.
    void stopVoiceOverRecording();
    // Settles the take before its host goes away: a countdown is called off,
    // a recording is stopped, and the take being saved is waited for and
    // attached (unsaved, as a finished take always is) but not transcribed.
    // Afterwards nothing records or finishes.
    void finishPendingTake();
    // Plays the take at its voice-over gain within 0…1 over the muted clip;
    // the clip's mix is applied again when the take has played out. Without
    // a sound device (or when detached) the take plays without an output.
    void playVoiceOverPreview();
    void setPreviewAudioDetached(bool detached) { previewDetached_ = detached; }
    // The take's player once a preview has started.
    QMediaPlayer* voiceOverPlayer() const { return voicePlayer_; }
    // Forgets the take (its file goes through `releaseTake`).
    void deleteVoiceOver();

    // Turns a take into the clip's transcript and captions; runs off the GUI
    // thread and throws core::Error with the user's text on failure.
    using Transcriber = std::function<void(const QString& voiceOverPath)>;
    void setTranscriber(Transcriber transcriber) { transcriber_ = std::move(transcriber); }
    virtual bool canTranscribe() const { return static_cast<bool>(transcriber_); }
    virtual void transcribeVoiceOver();

    // "P% · ±D.D dB" for a linear gain.
    static QString levelText(double gain);

signals:
    void audioAdjustmentsChanged();
    void voiceOverChanged();
    void recordingStateChanged();  // countdown, recording, finishing
    void transcriptionChanged();
    void unsavedChangesChanged();
    void saveRequested();
    // Recording began: the editor plays the clip from its start and stops the
    // recording at its end.
    void recordingStarted();
    // A stop was asked for (by the user, the host or a failing microphone).
    void recordingStopping();
    void errorChanged();

protected:
    // An edit of the mix: marks unsaved and restarts the autosave while edits
    // are tracked.
    virtual void markEdited();
    // The take was attached or detached: unsaved, no autosave.
    virtual void markUnsaved();
    // Where the next take is written.
    virtual std::optional<QString> nextTakePath() const;
    // A finished take was attached (before it is transcribed).
    virtual void takeAttached(const QString&) {}
    // A deleted take's file: removed at once here.
    virtual void releaseTake(const QString& path);
    // Silences the clip while the take previews.
    virtual void muteClipForPreview();

private:
    void countdownTick();
    void beginRecording();
    struct TakeOutcome {
        QString saved;                 // the take's file
        std::optional<QString> error;  // why it could not be saved
    };
    void takeFinished(const TakeOutcome& outcome);
    void setError(const QString& message);

    VoiceOverService& service_;
    QString clipId_;
    AudioAdjustments adjustments_;
    std::optional<QString> voiceOverPath_;
    std::optional<QString> storedText_;
    bool previewDetached_ = false;
    QPointer<QAudioOutput> previewOutput_;
    QMediaPlayer* voicePlayer_ = nullptr;
    QAudioOutput* voiceOutput_ = nullptr;
    QTimer autoSave_;
    QTimer countdownTimer_;
    std::optional<int> countdown_;
    bool recording_ = false;
    bool finishing_ = false;
    bool transcribeFinishedTake_ = true;
    bool transcribing_ = false;
    std::optional<QString> transcribeStatus_;
    bool hasUnsavedChanges_ = false;
    bool showSavedConfirmation_ = false;
    QString lastError_;
    Transcriber transcriber_;
    // Last: a take being saved is written to its end before the model goes.
    core::BackgroundRequests takeFinishing_{this};
};

// The input meter's colour: red above 0.85, yellow above 0.6, green below.
enum class LevelBand { green, yellow, red };
LevelBand levelBand(double level);

}  // namespace vantorel::treatments
