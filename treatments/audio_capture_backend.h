#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace vantorel::treatments {

// One microphone as the voice-over recorder lists it.
struct MicrophoneInfo {
    QByteArray id;  // the system's unique id
    QString name;   // what the picker shows
    bool builtIn = true;
    bool operator==(const MicrophoneInfo& other) const { return id == other.id; }
};

// One running capture from a microphone: 16-bit signed mono PCM at 44.1 kHz,
// handed out as it arrives.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts delivering; false (with the reason) when the device did not start.
    virtual bool start(QString* error) = 0;
    virtual void stop() = 0;

signals:
    void pcm(const QByteArray& samples);
    // The device stopped by itself while capturing (unplugged, server gone).
    void failed(const QString& reason);
};

// Where microphones come from: the system's devices, or a generated source in
// tests.
class AudioCaptureBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<MicrophoneInfo> microphones() = 0;
    // nullptr (with the reason) when the device cannot be opened.
    virtual std::unique_ptr<AudioCapture> open(const MicrophoneInfo& microphone,
                                               QString* error) = 0;

signals:
    void devicesChanged();
};

}  // namespace vantorel::treatments
