#pragma once

#include "core/cancellation.h"
#include "treatments/audio_capture_backend.h"
#include "treatments/treatments_error.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vantorel::treatments {

// A failure of the recorder. Codes 1–5 are the recorder's own ("No microphone
// selected.", "Cannot add audio input.", "Cannot add audio output.", "Cannot
// add asset writer input.", "Unknown writer error"); 0 carries a reason of
// the system's.
class VoiceOverError : public TreatmentsError {
public:
    VoiceOverError(int code, const QString& message) : TreatmentsError(message), code_(code) {}
    static VoiceOverError ofCode(int code);
    int code() const { return code_; }

private:
    int code_;
};

// Records a voice-over from a microphone into an M4A file (mono AAC, 44.1 kHz,
// 128 kb/s), keeps the microphone list current as devices come and go,
// remembers the chosen microphone and publishes a smoothed input level. The
// capture is written to a private PCM file first; only a finished, encoded
// take replaces the file at the target path, so a failed re-record keeps the
// earlier take. Lives on the GUI thread.
class VoiceOverService : public QObject {
    Q_OBJECT
public:
    explicit VoiceOverService(std::unique_ptr<AudioCaptureBackend> backend,
                              QObject* parent = nullptr);
    ~VoiceOverService() override;

    // The one recorder of the application, on the system's microphones.
    static VoiceOverService& shared();

    const QList<MicrophoneInfo>& availableMicrophones() const { return microphones_; }
    const std::optional<MicrophoneInfo>& selectedMicrophone() const { return selected_; }
    void setSelectedMicrophone(const std::optional<MicrophoneInfo>& microphone);
    bool isRecording() const { return capture_ != nullptr; }
    float currentLevel() const { return level_; }

    // Rebuilds the list; keeps a selection still present, else picks the first
    // external microphone, else the first one, else none.
    void refreshDevices();
    // Reads the devices again and tells only of a change: for systems that
    // do not announce a microphone plugged in (or out).
    void pollDevices();

    // Starts capturing for `filePath`. Throws VoiceOverError: code 1 without a
    // selected microphone, code 2 when the device cannot be opened, code 4
    // when the scratch file cannot be written, code 0 when the device did not
    // start (reported here, at once, not at the stop). Nothing runs and the
    // earlier take is untouched after a failure.
    void startRecording(const QString& filePath);

    // A capture stopped and waiting to be encoded.
    struct PendingTake {
        QString pcmPath;     // 16-bit mono 44.1 kHz WAV, private
        QString targetPath;  // the file the take replaces on success
    };
    // Stops the capture (GUI thread, quick); nullopt when nothing records.
    std::optional<PendingTake> stopCapture();
    // Encodes a stopped take and puts it at its target, replacing the earlier
    // take only now. Any thread. Removes the PCM file in every case. Returns
    // the target path; throws VoiceOverError (nothing captured, encoder
    // failure), core::CancelledError.
    static QString finishTake(const PendingTake& take, const core::CancellationToken& token =
                                                           core::CancellationToken::none());
    // Both at once (blocks while encoding); nullopt when nothing records.
    std::optional<QString> stopRecording();

    // The meter: 0 at −60 dB or below, 1 at 0 dB or above, linear between.
    static float levelFromDecibels(double decibels);
    // 0.2 of the new measurement and 0.8 of the previous level, within 0…1.
    static float smoothLevel(float previous, float measurement);
    // RMS of 16-bit PCM in dBFS (−infinity for silence).
    static double decibelsOf(const QByteArray& pcm);
    // The selection rule of refreshDevices.
    static std::optional<MicrophoneInfo> chooseMicrophone(
        const QList<MicrophoneInfo>& microphones, const std::optional<MicrophoneInfo>& current);

signals:
    void availableMicrophonesChanged();
    void selectedMicrophoneChanged();
    void isRecordingChanged(bool recording);
    void currentLevelChanged(float level);
    // The microphone stopped by itself during a recording; the take so far is
    // kept until stopRecording.
    void recordingFailed(const QString& reason);

private:
    void onPcm(const QByteArray& samples);
    void setLevel(float level);
    bool finishPcmFile();

    std::unique_ptr<AudioCaptureBackend> backend_;
    QList<MicrophoneInfo> microphones_;
    std::optional<MicrophoneInfo> selected_;
    std::unique_ptr<AudioCapture> capture_;
    QFile pcm_;
    qint64 pcmBytes_ = 0;
    QString targetPath_;
    float level_ = 0.0f;
};

}  // namespace vantorel::treatments
