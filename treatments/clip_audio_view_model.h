#pragma once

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
// panels are thin views over it; the clip editor holds one per open clip and
// writes the clip back when `saveRequested` fires.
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
    void applyAudioAdjustmentsToPlayer(const std::optional<AudioAdjustments>& value = std::nullopt);

    bool editTrackingEnabled = true;
    bool suspendEditTracking = false;
    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    bool showSavedConfirmation() const { return showSavedConfirmation_; }
    // Restarts the 3-second wait before `saveRequested`.
    void scheduleAutoSave();
    void setAutoSaveDelay(int milliseconds) { autoSave_.setInterval(milliseconds); }

    // ---- Voice-over ------------------------------------------------------
    // The take's absolute path, when the clip has one.
    const std::optional<QString>& voiceOverPath() const { return voiceOverPath_; }
    // The text for the clip's voiceOverPath column (relative to the folder
    // above the data folder), or nullopt.
    std::optional<QString> storedVoiceOverPath() const;
    std::optional<int> voCountdown() const { return countdown_; }
    bool isRecordingVO() const { return recording_; }
    bool isFinishingVO() const { return finishing_; }
    bool isTranscribing() const { return transcribing_; }
    std::optional<QString> transcribeStatusMessage() const { return transcribeStatus_; }
    // The last failure of a start or stop, for the panel's status line.
    QString lastError() const { return lastError_; }

    // With a microphone: counts 3, 2, 1 a second apart, then records into
    // "vo_<clipId>.m4a" in the voice-overs folder. Without one: nothing.
    void startVoiceOverRecording(const std::optional<MicrophoneInfo>& microphone);
    void setCountdownInterval(int milliseconds) { countdownTimer_.setInterval(milliseconds); }
    // Stops and saves the take in the background; does nothing unless recording.
    void stopVoiceOverRecording();
    // Plays the take at its voice-over gain within 0…1 (the preview player,
    // when one is set, is muted meanwhile).
    void playVoiceOverPreview();
    // Deletes the take's file and forgets it.
    void deleteVoiceOver();

    // Turns a take into the clip's transcript and captions; runs off the GUI
    // thread and throws core::Error with the user's text on failure.
    using Transcriber = std::function<void(const QString& voiceOverPath)>;
    void setTranscriber(Transcriber transcriber) { transcriber_ = std::move(transcriber); }
    bool canTranscribe() const { return static_cast<bool>(transcriber_); }
    void transcribeVoiceOver();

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
    void errorChanged();

private:
    void markEdited();
    void countdownTick();
    void beginRecording();
    void setError(const QString& message);

    VoiceOverService& service_;
    QString clipId_;
    AudioAdjustments adjustments_;
    std::optional<QString> voiceOverPath_;
    QPointer<QAudioOutput> previewOutput_;
    QMediaPlayer* voicePlayer_ = nullptr;
    QAudioOutput* voiceOutput_ = nullptr;
    QTimer autoSave_;
    QTimer countdownTimer_;
    std::optional<int> countdown_;
    bool recording_ = false;
    bool finishing_ = false;
    bool transcribing_ = false;
    std::optional<QString> transcribeStatus_;
    bool hasUnsavedChanges_ = false;
    bool showSavedConfirmation_ = false;
    QString lastError_;
    Transcriber transcriber_;
};

// The input meter's colour: red above 0.85, yellow above 0.6, green below.
enum class LevelBand { green, yellow, red };
LevelBand levelBand(double level);

}  // namespace vantorel::treatments
