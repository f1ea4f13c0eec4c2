#include "editor/editor_voice_over_model.h"

#include "captions/caption_line_builder.h"
#include "captions/export_caption_lines.h"
#include "core/atomic_file.h"
#include "core/background_work.h"
#include "editor/clip_editor_audio.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "editor/transcript_merge.h"
#include "editor/voice_over_take_files.h"
#include "media/audio_service.h"
#include "treatments/voice_over_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::editor {

EditorVoiceOverModel::EditorVoiceOverModel(ClipEditorViewModel& draft) : draft_(draft) {
    // A take finished while the captions were being synced in the background
    // is transcribed as soon as that sync ends.
    connect(draft_.captionText_.get(), &EditorCaptionTextModel::transcriptionStateChanged, this,
            [this] {
                if (!waitingForCaptionSync_ || draft_.captionText_->captionRefreshRunning_) return;
                waitingForCaptionSync_ = false;
                draft_.captionText_->isTranscribing_ = false;
                transcribeVoiceOver();
            });
}

const std::optional<QString>& EditorVoiceOverModel::voiceOverPath() const {
    return draft_.audio_->storedVoiceOverPath();
}

std::optional<int> EditorVoiceOverModel::voiceOverCountdown() const {
    return draft_.audio_->voCountdown();
}

bool EditorVoiceOverModel::isRecordingVoiceOver() const {
    return draft_.audio_->isRecordingVO();
}

bool EditorVoiceOverModel::startVoiceOverRecording() {
    return draft_.audio_->startVoiceOverRecording(draft_.audio_->service().selectedMicrophone());
}

void EditorVoiceOverModel::stopVoiceOverRecording() {
    draft_.audio_->stopVoiceOverRecording();
}

void EditorVoiceOverModel::finishVoiceOverTake() {
    draft_.voStopTimer_.stop();
    draft_.audio_->finishPendingTake();
}

void EditorVoiceOverModel::playVoiceOverPreview() {
    draft_.audio_->playVoiceOverPreview();
}

void EditorVoiceOverModel::deleteVoiceOver() {
    draft_.audio_->deleteVoiceOver();
}

void EditorVoiceOverModel::transcribeVoiceOver() {
    const auto take = draft_.audio_->voiceOverPath();
    if (draft_.captionText_->isTranscribing_ || !take || !draft_.services_.transcribe) return;
    draft_.captionText_->isTranscribing_ = true;
    draft_.captionText_->transcribeStatus_ = QStringLiteral("Transcribing Voice Over…");
    if (draft_.captionText_->captionRefreshRunning_) {
        waitingForCaptionSync_ = true;
        emit draft_.captionText_->transcriptionStateChanged();
        return;
    }
    emit draft_.captionText_->transcriptionStateChanged();
    const double clipStart = draft_.startTime();
    const double clipEnd = draft_.endTime();
    const QString wav =
        QDir(draft_.workFolder())
            .filePath(QStringLiteral("vo_%1.wav")
                          .arg(draft_.clip_.id.toString(QUuid::WithoutBraces).toUpper()));
    const auto transcribe = draft_.services_.transcribe;
    const core::CancellationToken token = draft_.backgroundWork_;
    const QString takePath = *take;

    using Outcome = std::pair<core::TranscriptSegments, QString>;
    core::runInBackground(
        this,
        [=]() -> Outcome {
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
        },
        [=, this](const Outcome& outcome) {
            const auto& [segments, error] = outcome;
            draft_.captionText_->isTranscribing_ = false;
            if (token.isCancelled()) return;
            const auto& current = draft_.audio_->voiceOverPath();
            if (!error.isEmpty()) {
                draft_.captionText_->transcribeStatus_ =
                    QStringLiteral("Voice Over transcription failed: %1").arg(error);
            } else if (!current || *current != takePath || clipStart != draft_.startTime() ||
                       clipEnd != draft_.endTime()) {
                draft_.captionText_->transcribeStatus_ =
                    QStringLiteral("The clip changed while the voice-over was transcribed.");
            } else {
                const auto lines =
                    captions::transcriptCaptionLines(segments, clipStart, clipEnd, 30.0);
                if (lines.empty()) {
                    draft_.captionText_->transcribeStatus_ =
                        QStringLiteral("No speech detected in the voice-over.");
                } else {
                    draft_.voiceOverCaptions_ = lines;
                    QJsonObject body{{"clipStart", clipStart},
                                     {"clipEnd", clipEnd},
                                     {"lines", captions::encodeCaptionLines(lines)}};
                    const auto written =
                        core::AtomicFile::write(voiceOverCaptionsFile(takePath),
                                                QJsonDocument(body).toJson(QJsonDocument::Compact));
                    if (!written)
                        qCWarning(lcEditor).noquote()
                            << "[ClipEditor] Voice-over captions not written:" << written.reason;
                    draft_.keepSegments_.clear();
                    draft_.fillerCutJSON_.reset();
                    draft_.uncutCaptions_ = lines;
                    draft_.setCaptions(lines);
                    draft_.setUnsaved(true);
                    draft_.captionText_->transcribeStatus_ =
                        QStringLiteral("Voice Over transcribed successfully.");
                }
            }
            emit draft_.captionText_->transcriptionStateChanged();
        });
}

}  // namespace vantorel::editor
