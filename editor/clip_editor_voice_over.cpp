#include "editor/clip_editor_view_model.h"

#include "captions/caption_line_builder.h"
#include "captions/caption_sync_chunks.h"
#include "captions/export_caption_lines.h"
#include "captions/voice_over_captions.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "editor/clip_editor_audio.h"
#include "editor/transcript_merge.h"
#include "editor/voice_over_take_files.h"
#include "media/audio_service.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrent>

namespace vantorel::editor {

void ClipEditorViewModel::loadVoiceOverCaptions() {
    voiceOverCaptions_.clear();
    const auto& take = audio_->voiceOverPath();
    if (!take) return;
    voiceOverCaptions_ =
        captions::VoiceOverCaptions::read(*take).value_or(captions::CaptionLines{});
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
        removeVoiceOverTakeFiles(take);
    }
}

void ClipEditorViewModel::transcribeVoiceOver() {
    const auto take = audio_->voiceOverPath();
    if (isTranscribing_ || captionRefreshRunning_ || !take || !services_.transcribe) return;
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
        const auto& current = audio_->voiceOverPath();
        if (!error.isEmpty()) {
            transcribeStatus_ = QStringLiteral("Voice Over transcription failed: %1").arg(error);
        } else if (!current || *current != takePath || clipStart != startTime_ ||
                   clipEnd != endTime_) {
            transcribeStatus_ =
                QStringLiteral("The clip changed while the voice-over was transcribed.");
        } else {
            const auto lines = captions::transcriptCaptionLines(segments, clipStart, clipEnd, 30.0);
            if (lines.empty()) {
                transcribeStatus_ = QStringLiteral("No speech detected in the voice-over.");
            } else {
                voiceOverCaptions_ = lines;
                QJsonObject body{{"clipStart", clipStart},
                                 {"clipEnd", clipEnd},
                                 {"lines", captions::encodeCaptionLines(lines)}};
                const auto written =
                    core::AtomicFile::write(voiceOverCaptionsFile(takePath),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact));
                if (!written)
                    qWarning().noquote()
                        << "[ClipEditor] Voice-over captions not written:" << written.reason;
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
