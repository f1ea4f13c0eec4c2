#include "treatments/clip_audio_view_model.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/number_format.h"
#include "media/preview_player.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/treatments_logging.h"
#include "treatments/voice_over_service.h"

#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

ClipAudioViewModel::ClipAudioViewModel(VoiceOverService& service, QString clipId,
                                       const AudioAdjustments& adjustments,
                                       const std::optional<QString>& storedVoiceOverPath,
                                       QObject* parent)
    : QObject(parent), service_(service), clipId_(std::move(clipId)), adjustments_(adjustments) {
    load(adjustments, storedVoiceOverPath);
    autoSave_.setSingleShot(true);
    autoSave_.setInterval(3000);
    connect(&autoSave_, &QTimer::timeout, this, &ClipAudioViewModel::saveRequested);
    countdownTimer_.setInterval(1000);
    connect(&countdownTimer_, &QTimer::timeout, this, &ClipAudioViewModel::countdownTick);
    connect(&service_, &VoiceOverService::recordingFailed, this, [this](const QString& reason) {
        if (!recording_) return;
        setError(reason);
        stopVoiceOverRecording();
    });
}

ClipAudioViewModel::~ClipAudioViewModel() {
    if (recording_ && !finishing_) {
        // Closing mid-recording: the capture ends and its scratch file goes.
        if (const auto take = service_.stopCapture()) QFile::remove(take->pcmPath);
    }
    // A take being saved is written to its end before the model goes, never
    // behind its back (the channel waits for it).
}

void ClipAudioViewModel::load(const AudioAdjustments& adjustments,
                              const std::optional<QString>& storedVoiceOverPath) {
    adjustments_ = adjustments;
    storedText_ = storedVoiceOverPath;
    voiceOverPath_ = VoiceOverPaths::resolve(storedVoiceOverPath);
    if (storedVoiceOverPath && !storedVoiceOverPath->isEmpty() && !voiceOverPath_) {
        qCWarning(lcVoiceOver).noquote()
            << "[VoiceOver] Ignoring a voice-over outside the voice-overs folder: " +
                   *storedVoiceOverPath;
    }
    emit audioAdjustmentsChanged();
    emit voiceOverChanged();
    applyAudioAdjustmentsToPlayer();
}

void ClipAudioViewModel::updateAudioAdjustments(
    const std::function<void(AudioAdjustments&)>& change) {
    AudioAdjustments next = adjustments_;
    change(next);
    if (next == adjustments_) return;
    adjustments_ = next;
    emit audioAdjustmentsChanged();
    applyAudioAdjustmentsToPlayer(next);
    markEdited();
}

void ClipAudioViewModel::resetAudioAdjustments() {
    adjustments_ = AudioAdjustments{};
    emit audioAdjustmentsChanged();
    applyAudioAdjustmentsToPlayer();
    markEdited();
}

void ClipAudioViewModel::markEdited() {
    if (!editTrackingEnabled || suspendEditTracking) return;
    hasUnsavedChanges_ = true;
    showSavedConfirmation_ = false;
    emit unsavedChangesChanged();
    scheduleAutoSave();
}

void ClipAudioViewModel::markUnsaved() {
    hasUnsavedChanges_ = true;
    emit unsavedChangesChanged();
}

void ClipAudioViewModel::scheduleAutoSave() {
    autoSave_.start();
}

void ClipAudioViewModel::setPreviewAudioOutput(QAudioOutput* output) {
    previewOutput_ = output;
    applyAudioAdjustmentsToPlayer();
}

void ClipAudioViewModel::applyAudioAdjustmentsToPlayer(
    const std::optional<AudioAdjustments>& value) {
    if (!previewOutput_) return;
    const AudioAdjustments& a = value ? *value : adjustments_;
    // The player can only attenuate: levels above 100 % are heard on export.
    const float volume =
        a.isMuted ? 0.0f : static_cast<float>(std::clamp(a.effectiveSourceGain(), 0.0, 1.0));
    previewOutput_->setVolume(volume);
    previewOutput_->setMuted(a.isMuted);
}

std::optional<QString> ClipAudioViewModel::nextTakePath() const {
    return VoiceOverPaths::fileForClip(clipId_);
}

void ClipAudioViewModel::releaseTake(const QString& path) {
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcVoiceOver).noquote() << "[VoiceOver] Could not delete " + path;
}

void ClipAudioViewModel::muteClipForPreview() {
    if (previewOutput_) previewOutput_->setMuted(true);
}

void ClipAudioViewModel::setError(const QString& message) {
    if (message == lastError_) return;
    lastError_ = message;
    emit errorChanged();
}

bool ClipAudioViewModel::startVoiceOverRecording(const std::optional<MicrophoneInfo>& microphone) {
    if (!microphone || recording_ || finishing_ || countdown_) return false;
    service_.setSelectedMicrophone(microphone);
    setError({});
    countdown_ = 3;
    countdownTimer_.start();
    emit recordingStateChanged();
    return true;
}

void ClipAudioViewModel::countdownTick() {
    if (!countdown_) {
        countdownTimer_.stop();
        return;
    }
    if (*countdown_ >= 2) {
        countdown_ = *countdown_ - 1;
        emit recordingStateChanged();
        return;
    }
    countdown_.reset();
    countdownTimer_.stop();
    beginRecording();
    emit recordingStateChanged();
}

void ClipAudioViewModel::beginRecording() {
    const auto file = nextTakePath();
    if (!file) {
        setError(QStringLiteral("This clip cannot hold a voice-over."));
        return;
    }
    QDir().mkpath(QFileInfo(*file).path());
    try {
        service_.startRecording(*file);
    } catch (const core::Error& error) {
        qCWarning(lcVoiceOver).noquote() << "Failed to start VO recording: " + error.userMessage();
        recording_ = false;
        setError(error.userMessage());
        return;
    }
    recording_ = true;
    emit recordingStarted();
}

void ClipAudioViewModel::stopVoiceOverRecording() {
    if (!recording_ || finishing_) return;
    emit recordingStopping();
    const auto take = service_.stopCapture();
    if (!take) {
        recording_ = false;
        emit recordingStateChanged();
        return;
    }
    finishing_ = true;
    emit recordingStateChanged();
    const VoiceOverService::PendingTake pending = *take;
    takeFinishing_.run(
        [pending]() -> TakeOutcome {
            try {
                return {VoiceOverService::finishTake(pending), {}};
            } catch (const std::exception& error) {
                return {{}, core::userMessage(error)};
            }
        },
        [this](const TakeOutcome& outcome) { takeFinished(outcome); });
}

void ClipAudioViewModel::takeFinished(const TakeOutcome& outcome) {
    finishing_ = false;
    recording_ = false;
    if (outcome.error) {
        qCWarning(lcVoiceOver).noquote() << "Failed to stop VO recording: " + *outcome.error;
        setError(*outcome.error);
        emit recordingStateChanged();
        return;
    }
    const QString& saved = outcome.saved;
    voiceOverPath_ = saved;
    storedText_ = VoiceOverPaths::storedPath(saved);
    takeAttached(saved);
    markUnsaved();
    emit voiceOverChanged();
    emit recordingStateChanged();
    if (transcribeFinishedTake_) transcribeVoiceOver();
}

void ClipAudioViewModel::finishPendingTake() {
    if (countdown_) {
        countdown_.reset();
        countdownTimer_.stop();
        emit recordingStateChanged();
    }
    if (recording_ && !finishing_) stopVoiceOverRecording();
    if (!takeFinishing_.isBusy()) return;
    transcribeFinishedTake_ = false;
    takeFinishing_.finishNow();
    transcribeFinishedTake_ = true;
}

void ClipAudioViewModel::playVoiceOverPreview() {
    if (!voiceOverPath_) return;
    if (!voicePlayer_) {
        // Without a sound device the take is opened unheard.
        const media::PreviewPlayer made =
            media::makePreviewPlayer(this, previewDetached_ ? media::PreviewSound::off
                                                            : media::PreviewSound::whereAvailable);
        voicePlayer_ = made.player;
        voiceOutput_ = made.audio;
        connect(voicePlayer_, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    // The take has played out or was stopped: the clip is
                    // heard with its mix again.
                    if (state == QMediaPlayer::StoppedState) applyAudioAdjustmentsToPlayer();
                });
    }
    voicePlayer_->stop();
    muteClipForPreview();
    if (voiceOutput_)
        voiceOutput_->setVolume(
            static_cast<float>(std::clamp(adjustments_.effectiveVoiceOverGain(), 0.0, 1.0)));
    voicePlayer_->setSource(QUrl::fromLocalFile(*voiceOverPath_));
    voicePlayer_->play();
}

void ClipAudioViewModel::deleteVoiceOver() {
    if (voicePlayer_) {
        voicePlayer_->stop();
        voicePlayer_->setSource({});
    }
    if (voiceOverPath_) releaseTake(*voiceOverPath_);
    voiceOverPath_.reset();
    storedText_.reset();
    markUnsaved();
    emit voiceOverChanged();
}

void ClipAudioViewModel::transcribeVoiceOver() {
    if (!voiceOverPath_ || transcribing_ || !transcriber_) return;
    transcribing_ = true;
    transcribeStatus_ = QStringLiteral("Starting transcription from Voice Over…");
    emit transcriptionChanged();
    transcribeStatus_ = QStringLiteral("Transcribing Voice Over…");
    emit transcriptionChanged();
    const QString path = *voiceOverPath_;
    const Transcriber transcriber = transcriber_;
    // The transcription touches nothing of this model; closing the editor
    // does not wait for it.
    core::runInBackground(
        this,
        [transcriber, path]() -> std::optional<QString> {
            try {
                transcriber(path);
                return std::nullopt;
            } catch (const std::exception& error) {
                return core::userMessage(error);
            }
        },
        [this](const std::optional<QString>& error) {
            transcribeStatus_ = error ? QStringLiteral("Voice Over transcription failed: ") + *error
                                      : QStringLiteral("Voice Over transcribed successfully.");
            transcribing_ = false;
            emit transcriptionChanged();
        });
}

QString ClipAudioViewModel::levelText(double gain) {
    const double l = std::isfinite(gain) ? std::max(gain, 0.0) : 0.0;
    const long long percent = std::llround(l * 100.0);  // halves away from zero
    const double db = l > 0.0001 ? 20.0 * std::log10(l) : -96.0;
    const QString magnitude = core::fixed(std::abs(db), 1);
    return QStringLiteral("%1% · %2%3 dB")
        .arg(percent)
        .arg(std::signbit(db) ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude);
}

LevelBand levelBand(double level) {
    if (level > 0.85) return LevelBand::red;
    if (level > 0.6) return LevelBand::yellow;
    return LevelBand::green;
}

}  // namespace vantorel::treatments
