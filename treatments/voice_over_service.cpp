/*
 * Records microphone input to a scratch WAV file and turns a finished take into an M4A file at its
 * target. startRecording opens the device and the scratch file, onPcm appends samples and drives
 * the level meter, and stopCapture completes the WAV header and hands out a PendingTake.
 * finishTake needs nothing but that value, so the slow encoding can run on another thread while
 * the service stays on its own. The microphone list and the selection are kept alongside, and both
 * are refreshed from the backend.
 */
#include "treatments/voice_over_service.h"

#include "core/app_paths.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "treatments/qt_audio_capture_backend.h"
#include "treatments/treatments_logging.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vantorel::treatments {

namespace {

constexpr int kSampleRate = 44100;
// The RIFF part takes 12 bytes, the format chunk 24 and the head of the data chunk 8, which makes
// 44. A file of this size or less holds no samples.
constexpr int kHeaderBytes = 44;
constexpr float kSmoothing = 0.2f;

// Written twice per take: with 0 when the file is opened, to reserve the space, and with the real
// length at the end. WAV numbers are little-endian on every machine. One second of sound is 88200
// data bytes, so the size at offset 4 becomes 88236, the file size less 8.
QByteArray wavHeader(quint32 dataBytes) {
    QByteArray h(kHeaderBytes, '\0');
    auto put32 = [&h](int at, quint32 v) { qToLittleEndian<quint32>(v, h.data() + at); };
    auto put16 = [&h](int at, quint16 v) { qToLittleEndian<quint16>(v, h.data() + at); };
    h.replace(0, 4, "RIFF");
    put32(4, 36 + dataBytes);
    h.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kSampleRate);
    put32(28, kSampleRate * 2);
    // A frame is one 16-bit mono sample of 2 bytes, which also gives the byte rate above.
    put16(32, 2);
    put16(34, 16);
    h.replace(36, 4, "data");
    put32(40, dataBytes);
    return h;
}

QString uniqueName(const QString& prefix, const QString& suffix) {
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
}

}  // namespace

VoiceOverError VoiceOverError::ofCode(int code) {
    switch (code) {
        case 1:
            return {1, QStringLiteral("No microphone selected.")};
        case 2:
            return {2, QStringLiteral("Cannot add audio input.")};
        case 3:
            return {3, QStringLiteral("Cannot add audio output.")};
        case 4:
            return {4, QStringLiteral("Cannot add asset writer input.")};
        default:
            return {5, QStringLiteral("Unknown writer error")};
    }
}

// The backend is used at once, so it must not be null. The first refresh also picks a microphone;
// nobody can be connected to the signals yet, so users read the starting state through the
// getters.
VoiceOverService::VoiceOverService(std::unique_ptr<AudioCaptureBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    refreshDevices();
    connect(backend_.get(), &AudioCaptureBackend::devicesChanged, this,
            &VoiceOverService::refreshDevices);
}

// The scratch file is still open only when a capture was never stopped, and that take is
// discarded. A take already handed out has its file closed, and finishTake removes it.
VoiceOverService::~VoiceOverService() {
    if (capture_) capture_->stop();
    if (pcm_.isOpen()) {
        pcm_.close();
        pcm_.remove();
    }
}

VoiceOverService& VoiceOverService::shared() {
    // Created on the first call and never deleted, so no destructor runs at exit. A QObject
    // belongs to the thread that creates it, so the first call must come from the GUI thread.
    static VoiceOverService* instance =
        new VoiceOverService(std::make_unique<QtAudioCaptureBackend>());
    return *instance;
}

std::optional<MicrophoneInfo> VoiceOverService::chooseMicrophone(
    const QList<MicrophoneInfo>& microphones, const std::optional<MicrophoneInfo>& current) {
    if (current && microphones.contains(*current)) {
        // The list may carry a newer name for the same device.
        return microphones.at(microphones.indexOf(*current));
    }
    for (const MicrophoneInfo& m : microphones) {
        if (!m.builtIn) return m;
    }
    if (!microphones.isEmpty()) return microphones.front();
    return std::nullopt;
}

// The list signal goes out while selected_ still holds the old choice. Listeners must accept a
// selection missing from the list until the second signal, which is sent only if the choice
// changed.
void VoiceOverService::refreshDevices() {
    microphones_ = backend_->microphones();
    emit availableMicrophonesChanged();
    const auto chosen = chooseMicrophone(microphones_, selected_);
    if (chosen != selected_) {
        selected_ = chosen;
        emit selectedMicrophoneChanged();
    }
}

void VoiceOverService::pollDevices() {
    // refreshDevices emits the list signal on each call, so the comparison keeps an unchanged poll
    // silent.
    if (backend_->microphones() != microphones_) refreshDevices();
}

// Affects the next startRecording; a running capture keeps the device it was opened with. The
// early return also ends the loop when a listener sets the same value again.
void VoiceOverService::setSelectedMicrophone(const std::optional<MicrophoneInfo>& microphone) {
    if (microphone == selected_) return;
    selected_ = microphone;
    emit selectedMicrophoneChanged();
}

float VoiceOverService::levelFromDecibels(double decibels) {
    // NaN makes every comparison false and would reach the formula, so it is tested by name. Minus
    // infinity, the value for silence, is below -60 and gives 0. In between, -15 dB gives 45 / 60
    // = 0.75.
    if (std::isnan(decibels) || decibels < -60.0) return 0.0f;
    if (decibels >= 0.0) return 1.0f;
    return static_cast<float>((decibels + 60.0) / 60.0);
}

float VoiceOverService::smoothLevel(float previous, float measurement) {
    const float level = kSmoothing * measurement + (1.0f - kSmoothing) * previous;
    return std::clamp(level, 0.0f, 1.0f);
}

double VoiceOverService::decibelsOf(const QByteArray& pcm) {
    // An odd last byte is left out. Samples that are all 16384 give an RMS of 0.5, which is about
    // -6 dB.
    const qsizetype count = pcm.size() / 2;
    if (count == 0) return -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i) {
        const double s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / count);
    return rms > 0 ? 20.0 * std::log10(rms) : -std::numeric_limits<double>::infinity();
}

void VoiceOverService::setLevel(float level) {
    if (level == level_) return;
    level_ = level;
    emit currentLevelChanged(level_);
}

void VoiceOverService::startRecording(const QString& filePath) {
    if (!selected_) throw VoiceOverError::ofCode(1);
    if (capture_) stopCapture();  // a new start replaces a capture left running

    QString reason;
    // The capture stays in a local variable until it runs. A throw below destroys it together with
    // its connections, and isRecording() stays false.
    std::unique_ptr<AudioCapture> capture = backend_->open(*selected_, &reason);
    if (!capture) throw VoiceOverError::ofCode(2);

    // The take is captured beside the other scratch files, under the
    // folder's lease; the file at `filePath` (an earlier take) is left alone
    // until a new take is finished.
    pcm_.setFileName(core::AppPaths::scratchPath(uniqueName("vantorel_vo_", ".wav")));
    if (!pcm_.open(QIODevice::WriteOnly) || pcm_.write(wavHeader(0)) != kHeaderBytes) {
        qCWarning(lcVoiceOver).noquote()
            << "[VoiceOver] Cannot write the recording: " + pcm_.errorString();
        pcm_.close();
        pcm_.remove();
        throw VoiceOverError::ofCode(4);
    }
    pcmBytes_ = 0;
    connect(capture.get(), &AudioCapture::pcm, this, &VoiceOverService::onPcm);
    // Only reports the failure. capture_ and the scratch file stay as they are, so stopRecording
    // can still save what was captured.
    connect(capture.get(), &AudioCapture::failed, this, [this](const QString& why) {
        qCWarning(lcVoiceOver).noquote() << "[VoiceOver] " + why;
        emit recordingFailed(why);
    });
    if (!capture->start(&reason)) {
        // The device opened but its stream of samples would not run: the
        // recording has no output to read from.
        pcm_.close();
        pcm_.remove();
        qCWarning(lcVoiceOver).noquote() << "[VoiceOver] " + reason;
        throw VoiceOverError::ofCode(3);
    }
    // From here on onPcm accepts samples. The signal comes last, so listeners find the recording
    // state complete.
    capture_ = std::move(capture);
    targetPath_ = filePath;
    qCInfo(lcVoiceOver).noquote() << "[VoiceOver] Recording from " + selected_->name;
    emit isRecordingChanged(true);
}

void VoiceOverService::onPcm(const QByteArray& samples) {
    if (!capture_ || !pcm_.isOpen()) return;
    // Whole samples only, so the file stays aligned.
    const QByteArray whole = samples.left(samples.size() & ~qsizetype(1));
    if (pcm_.write(whole) == whole.size()) pcmBytes_ += whole.size();
    // Smoothing happens once per chunk, not per unit of time, so the meter moves faster when the
    // device sends smaller chunks.
    setLevel(smoothLevel(level_, levelFromDecibels(decibelsOf(whole))));
}

bool VoiceOverService::finishPcmFile() {
    // Goes back over the reserved 44 bytes with the real data length; the samples after them are
    // not touched.
    const bool ok = pcm_.seek(0) && pcm_.write(wavHeader(quint32(pcmBytes_))) == kHeaderBytes;
    pcm_.close();
    return ok;
}

std::optional<VoiceOverService::PendingTake> VoiceOverService::stopCapture() {
    if (!capture_) return std::nullopt;
    // capture_ is reset only after stop() returns, so samples handed over during stop() still pass
    // the check in onPcm. The header is completed after that, when the byte count is final.
    capture_->stop();
    capture_.reset();
    const bool written = finishPcmFile();
    PendingTake take{pcm_.fileName(), targetPath_};
    if (!written) {
        qCWarning(lcVoiceOver).noquote()
            << "[VoiceOver] Cannot finish the recording: " + pcm_.errorString();
    }
    setLevel(0.0f);
    emit isRecordingChanged(false);
    return take;
}

QString VoiceOverService::finishTake(const PendingTake& take,
                                     const core::CancellationToken& token) {
    struct RemovePcm {
        QString path;
        // The destructor runs on each way out, by return or by exception.
        ~RemovePcm() { QFile::remove(path); }
    } removePcm{take.pcmPath};

    // A missing file has size 0 and ends here too.
    if (QFileInfo(take.pcmPath).size() <= kHeaderBytes) {
        throw VoiceOverError(0, QStringLiteral("No sound came from the microphone."));
    }
    const QFileInfo target(take.targetPath);
    QDir().mkpath(target.absolutePath());
    // Encoded beside the target, then renamed over it: the earlier take is
    // replaced in one step, and only by a complete file.
    const QString encoded = target.dir().filePath(uniqueName("vantorel_vo_", ".m4a"));
    try {
        media::runFFmpeg({QStringLiteral("Saving the voice-over"), {}},
                         {"-y", "-nostdin", "-i", take.pcmPath, "-map", "0:a", "-ac", "1", "-ar",
                          "44100", "-c:a", "aac", "-b:a", "128k", "-f", "ipod", encoded},
                         std::nullopt, {}, token);
    } catch (const media::FFmpegError& error) {
        QFile::remove(encoded);
        qCWarning(lcVoiceOver).noquote() << "[VoiceOver] Encoding failed: " + error.userMessage();
        throw VoiceOverError(5, error.userMessage());
    } catch (...) {
        // A cancelled encoding also comes this way: the partial file goes, and the exception
        // passes on unchanged.
        QFile::remove(encoded);
        throw;
    }
    // std::rename replaces an existing file on POSIX systems, while QFile::rename refuses to.
    // Encoding in the target's own folder keeps both names on one file system, which the rename
    // needs.
    if (std::rename(QFile::encodeName(encoded).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(encoded);
        throw VoiceOverError(0,
                             QStringLiteral("Cannot save the voice-over to ") + target.fileName());
    }
    qCInfo(lcVoiceOver).noquote() << "[VoiceOver] Saved " + target.fileName();
    return target.absoluteFilePath();
}

std::optional<QString> VoiceOverService::stopRecording() {
    const auto take = stopCapture();
    if (!take) return std::nullopt;
    return finishTake(*take);
}

}  // namespace vantorel::treatments
