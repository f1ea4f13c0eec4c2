#pragma once

#include "treatments/audio_capture_backend.h"

class QMediaDevices;

namespace vantorel::treatments {

// The system's microphones through Qt Multimedia (QMediaDevices, QAudioSource).
class QtAudioCaptureBackend : public AudioCaptureBackend {
    Q_OBJECT
public:
    explicit QtAudioCaptureBackend(QObject* parent = nullptr);

    QList<MicrophoneInfo> microphones() override;
    std::unique_ptr<AudioCapture> open(const MicrophoneInfo& microphone, QString* error) override;

    // Qt cannot tell a built-in microphone from a plugged-in one: a device
    // whose id or name names USB, Bluetooth or a headset counts as external.
    static bool looksExternal(const QByteArray& id, const QString& description);

private:
    QMediaDevices* devices_;
};

}  // namespace vantorel::treatments
