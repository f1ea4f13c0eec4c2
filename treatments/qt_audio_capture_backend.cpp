/*
 * Lists the audio inputs and opens one as a capture that emits its sound as pcm signals. open()
 * looks the device up again by id and checks the format before it builds the capture; start() then
 * makes the audio source write into the forwarder, which emits on the capture's behalf. Errors
 * while opening or starting come back through the error text, later ones through the failed
 * signal.
 */
#include "treatments/qt_audio_capture_backend.h"

#include "treatments/treatments_logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace vantorel::treatments {

namespace {

// Receives the source's PCM (pull mode) and hands it on.
class PcmForwarder : public QIODevice {
public:
    explicit PcmForwarder(AudioCapture* owner) : owner_(owner) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // QByteArray copies the bytes, so receivers do not depend on the source's buffer. Returning
    // the full size tells the source that everything was taken.
    qint64 writeData(const char* data, qint64 size) override {
        if (size > 0) emit owner_->pcm(QByteArray(data, size));
        return size;
    }

private:
    AudioCapture* owner_;
};

class QtAudioCapture : public AudioCapture {
public:
    QtAudioCapture(const QAudioDevice& device, const QAudioFormat& format)
        : source_(device, format), forwarder_(this) {
        // running_ is true only between a successful start() and stop(), so a failed start or a
        // requested stop does not also emit failed. Clearing it first limits the signal to one per
        // start.
        connect(&source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (running_ && state == QAudio::StoppedState && source_.error() != QAudio::NoError) {
                running_ = false;
                emit failed(QStringLiteral("The microphone stopped delivering sound."));
            }
        });
    }
    ~QtAudioCapture() override { stop(); }

    bool start(QString* error) override {
        // The source writes into this device, so it has to be open before the source starts.
        forwarder_.open(QIODevice::WriteOnly);
        source_.start(&forwarder_);
        if (source_.error() != QAudio::NoError || source_.state() == QAudio::StoppedState) {
            if (error) *error = QStringLiteral("The microphone did not start recording.");
            source_.stop();
            return false;
        }
        running_ = true;
        return true;
    }

    void stop() override {
        // Cleared before the source stops, so the state change this causes is not taken for a
        // failure. The forwarder closes last, once nothing writes to it.
        running_ = false;
        source_.stop();
        forwarder_.close();
    }

private:
    QAudioSource source_;
    PcmForwarder forwarder_;
    bool running_ = false;
};

}  // namespace

QtAudioCaptureBackend::QtAudioCaptureBackend(QObject* parent)
    : AudioCaptureBackend(parent), devices_(new QMediaDevices(this)) {
    connect(devices_, &QMediaDevices::audioInputsChanged, this,
            &AudioCaptureBackend::devicesChanged);
}

bool QtAudioCaptureBackend::looksExternal(const QByteArray& id, const QString& description) {
    // The space keeps a word from matching across the end of the id and the start of the name.
    const QString text = QString::fromUtf8(id) + QLatin1Char(' ') + description;
    for (const char* word : {"usb", "bluez", "bluetooth", "headset"}) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    }
    return false;
}

QList<MicrophoneInfo> QtAudioCaptureBackend::microphones() {
    QList<MicrophoneInfo> list;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        list.push_back(
            {device.id(), device.description(), !looksExternal(device.id(), device.description())});
    }
    return list;
}

std::unique_ptr<AudioCapture> QtAudioCaptureBackend::open(const MicrophoneInfo& microphone,
                                                          QString* error) {
    // The list is read afresh because the microphone may have been unplugged since microphones()
    // returned it; then no id matches and the error below the loop applies.
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id() != microphone.id) continue;
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            qCWarning(lcVoiceOver).noquote()
                << "[VoiceOver] " + device.description() + " cannot record 44.1 kHz mono";
            if (error) *error = QStringLiteral("Cannot add audio input.");
            return nullptr;
        }
        return std::make_unique<QtAudioCapture>(device, format);
    }
    if (error) *error = QStringLiteral("Cannot add audio input.");
    return nullptr;
}

}  // namespace vantorel::treatments
