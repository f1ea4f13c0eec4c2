#include "editor/clip_editor_view_model.h"

#include "captions/caption_line_builder.h"
#include "captions/caption_sync_chunks.h"
#include "core/app_paths.h"
#include "editor/transcript_merge.h"
#include "media/audio_service.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

namespace vantorel::editor {

namespace {

// The captions of a take live beside it, so they go wherever the take goes.
QString captionsFileFor(const QString& take) {
    return take + QStringLiteral(".captions.json");
}

// A new file for every take: an earlier take stays until a save drops it.
std::optional<QString> newTakePath(const QUuid& clipId) {
    const auto fixed =
        treatments::VoiceOverPaths::fileForClip(clipId.toString(QUuid::WithoutBraces).toUpper());
    if (!fixed) return std::nullopt;
    QString path = *fixed;
    path.insert(path.size() - 4, QStringLiteral("_%1").arg(QDateTime::currentMSecsSinceEpoch()));
    return path;
}

}  // namespace

void ClipEditorViewModel::loadVoiceOverCaptions() {
    voiceOverCaptions_.clear();
    const auto take = treatments::VoiceOverPaths::resolve(voiceOverPath_);
    if (!take) return;
    QFile file(captionsFileFor(*take));
    if (!file.open(QIODevice::ReadOnly)) return;
    const auto document = QJsonDocument::fromJson(file.readAll());
    try {
        voiceOverCaptions_ = captions::decodeCaptionLines(document.object()["lines"].toArray());
    } catch (const std::exception& error) {
        qWarning().noquote() << "[ClipEditor] Voice-over captions unreadable:" << error.what();
    }
}

void ClipEditorViewModel::dropTakes(const std::optional<QString>& previous,
                                    const std::optional<QString>& keep) {
    const auto kept = treatments::VoiceOverPaths::resolve(keep);
    QStringList doomed = sessionTakes_;
    if (const auto old = treatments::VoiceOverPaths::resolve(previous)) doomed << *old;
    sessionTakes_.clear();
    for (const QString& take : doomed) {
        if (kept && take == *kept) {
            sessionTakes_ << take;
            continue;
        }
        QFile::remove(take);
        QFile::remove(captionsFileFor(take));
    }
}

bool ClipEditorViewModel::startVoiceOverRecording() {
    if (!services_.voiceOver || voCountdown_ || isRecordingVO_) return false;
    voCountdown_ = 3;
    voCountdownTimer_.setInterval(services_.voiceOverCountdownStepMs);
    voCountdownTimer_.disconnect(this);
    connect(&voCountdownTimer_, &QTimer::timeout, this, &ClipEditorViewModel::voiceOverTick);
    voCountdownTimer_.start();
    emit voiceOverChanged();
    return true;
}

void ClipEditorViewModel::voiceOverTick() {
    if (!voCountdown_) return;
    if (*voCountdown_ >= 2) {
        --*voCountdown_;
        emit voiceOverChanged();
        return;
    }
    voCountdown_.reset();
    voCountdownTimer_.stop();
    const auto take = newTakePath(clip_.id);
    try {
        if (!take) throw core::Error(QStringLiteral("This clip has no place for a voice-over."));
        QDir().mkpath(QFileInfo(*take).path());
        services_.voiceOver->startRecording(*take);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[ClipEditor] Failed to start VO recording:" << error.what();
        reportError(QString::fromUtf8(error.what()));
        emit voiceOverChanged();
        return;
    }
    isRecordingVO_ = true;
    seek(startTime_);
    play();
    voStopTimer_.setInterval(100);
    voStopTimer_.disconnect(this);
    connect(&voStopTimer_, &QTimer::timeout, this, [this] {
        if (!services_.player || !isPlaying_ || currentTime_ >= endTime_ - 0.02)
            stopVoiceOverRecording();
    });
    voStopTimer_.start();
    emit voiceOverChanged();
}

void ClipEditorViewModel::stopVoiceOverRecording() {
    if (!isRecordingVO_) return;
    voStopTimer_.stop();
    pause();
    const auto pending = services_.voiceOver->stopCapture();
    if (!pending) {
        isRecordingVO_ = false;
        emit voiceOverChanged();
        return;
    }
    using Outcome = std::pair<QString, QString>;  // take, error
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        const auto [take, error] = watcher->result();
        watcher->deleteLater();
        isRecordingVO_ = false;
        if (!error.isEmpty()) {
            qWarning().noquote() << "[ClipEditor] Failed to stop VO recording:" << error;
            reportError(error);
            emit voiceOverChanged();
            return;
        }
        finishVoiceOverRecording(take);
    });
    const auto take = *pending;
    watcher->setFuture(QtConcurrent::run([take]() -> Outcome {
        try {
            return {treatments::VoiceOverService::finishTake(take), {}};
        } catch (const std::exception& error) {
            return {{}, QString::fromUtf8(error.what())};
        }
    }));
}

void ClipEditorViewModel::finishVoiceOverRecording(const QString& take) {
    sessionTakes_ << take;
    voiceOverPath_ = treatments::VoiceOverPaths::storedPath(take);
    voiceOverCaptions_.clear();
    setUnsaved(true);
    emit voiceOverChanged();
    transcribeVoiceOver();
}

void ClipEditorViewModel::deleteVoiceOver() {
    voiceOverPath_.reset();
    voiceOverCaptions_.clear();
    reloadCaptions();
    setUnsaved(true);
    emit voiceOverChanged();
}

void ClipEditorViewModel::transcribeVoiceOver() {
    const auto take = treatments::VoiceOverPaths::resolve(voiceOverPath_);
    if (isTranscribing_ || !take || !services_.transcribe) return;
    isTranscribing_ = true;
    transcribeStatus_ = QStringLiteral("Transcribing Voice Over…");
    emit transcriptionStateChanged();
    const double clipStart = startTime_;
    const double clipEnd = endTime_;
    const QString wav =
        QDir(workFolder())
            .filePath(
                QStringLiteral("vo_%1.wav").arg(clip_.id.toString(QUuid::WithoutBraces).toUpper()));
    const auto transcribe = services_.transcribe;
    const core::CancellationToken token = backgroundWork_;
    const QString takePath = *take;

    using Outcome = std::pair<core::TranscriptSegments, QString>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [=, this] {
        const auto [segments, error] = watcher->result();
        watcher->deleteLater();
        isTranscribing_ = false;
        if (token.isCancelled()) return;
        const auto current = treatments::VoiceOverPaths::resolve(voiceOverPath_);
        if (!error.isEmpty()) {
            transcribeStatus_ = QStringLiteral("Voice Over transcription failed: %1").arg(error);
        } else if (!current || *current != takePath || clipStart != startTime_ ||
                   clipEnd != endTime_) {
            transcribeStatus_ =
                QStringLiteral("The clip changed while the voice-over was transcribed.");
        } else {
            const auto lines = captions::CaptionTimingRepair::captionLinesForClip(
                segments, clipStart, clipEnd, 30.0);
            if (lines.empty()) {
                transcribeStatus_ = QStringLiteral("No speech detected in the voice-over.");
            } else {
                voiceOverCaptions_ = lines;
                QSaveFile file(captionsFileFor(takePath));
                QJsonObject body{{"clipStart", clipStart},
                                 {"clipEnd", clipEnd},
                                 {"lines", captions::encodeCaptionLines(lines)}};
                if (!file.open(QIODevice::WriteOnly) ||
                    file.write(QJsonDocument(body).toJson(QJsonDocument::Compact)) < 0 ||
                    !file.commit())
                    qWarning().noquote()
                        << "[ClipEditor] Voice-over captions not written:" << file.errorString();
                keepSegments_.clear();
                fillerCutJSON_.reset();
                uncutCaptions_ = lines;
                setCaptions(lines);
                setUnsaved(true);
                transcribeStatus_ = QStringLiteral("Voice Over transcribed successfully.");
            }
        }
        emit transcriptionStateChanged();
    });
    watcher->setFuture(QtConcurrent::run([=]() -> Outcome {
        try {
            media::extractAudio(takePath, wav, 0.0, std::nullopt, token);
            const auto fileSegments = transcribe(wav, token);
            QFile::remove(wav);
            // The narration is laid over the clip: its words start at the
            // clip's start and are kept inside the clip.
            return {rebasedClipTranscript(fileSegments, clipStart, clipStart, clipEnd), {}};
        } catch (const std::exception& error) {
            QFile::remove(wav);
            return {{}, QString::fromUtf8(error.what())};
        }
    }));
}

}  // namespace vantorel::editor
