#include "editor/editor_voice_over_model.h"

#include "captions/caption_line_builder.h"
#include "captions/export_caption_lines.h"
#include "core/atomic_file.h"
#include "core/background_work.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_audio_model.h"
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
    connect(&draft_.captionText(), &EditorCaptionTextModel::transcriptionStateChanged, this,
            [this] {
                if (!waitingForCaptionSync_ || draft_.captionText().isRefreshingCaptions()) return;
                waitingForCaptionSync_ = false;
                draft_.captionText().setTranscribing(false);
                transcribeVoiceOver();
            });
}

void EditorVoiceOverModel::followRecording() {
    EditorAudioModel& audio = draft_.audio();
    // The narration is spoken over the clip: it plays from its start while
    // recording, and the take ends with the clip.
    connect(&audio, &treatments::ClipAudioViewModel::recordingStarted, this, [this] {
        draft_.playback().seek(draft_.startTime());
        draft_.playback().play();
        takeEndTimer_.setInterval(100);
        takeEndTimer_.start();
    });
    connect(&takeEndTimer_, &QTimer::timeout, this, [this] {
        if (!draft_.services().player || !draft_.playback().isPlaying() ||
            draft_.playback().currentTime() >= draft_.endTime() - 0.02)
            draft_.audio().stopVoiceOverRecording();
    });
    connect(&audio, &treatments::ClipAudioViewModel::recordingStopping, this, [this] {
        takeEndTimer_.stop();
        draft_.playback().pause();
    });
}

const std::optional<QString>& EditorVoiceOverModel::voiceOverPath() const {
    return draft_.audio().storedVoiceOverPath();
}

std::optional<int> EditorVoiceOverModel::voiceOverCountdown() const {
    return draft_.audio().voCountdown();
}

bool EditorVoiceOverModel::isRecordingVoiceOver() const {
    return draft_.audio().isRecordingVO();
}

bool EditorVoiceOverModel::startVoiceOverRecording() {
    return draft_.audio().startVoiceOverRecording(draft_.audio().service().selectedMicrophone());
}

void EditorVoiceOverModel::stopVoiceOverRecording() {
    draft_.audio().stopVoiceOverRecording();
}

void EditorVoiceOverModel::finishVoiceOverTake() {
    takeEndTimer_.stop();
    draft_.audio().finishPendingTake();
}

void EditorVoiceOverModel::playVoiceOverPreview() {
    draft_.audio().playVoiceOverPreview();
}

void EditorVoiceOverModel::deleteVoiceOver() {
    draft_.audio().deleteVoiceOver();
}

void EditorVoiceOverModel::transcribeVoiceOver() {
    const auto take = draft_.audio().voiceOverPath();
    if (draft_.captionText().isTranscribing() || !take || !draft_.services().transcribe) return;
    draft_.captionText().setTranscribing(true);
    draft_.captionText().setTranscribeStatus(
        QStringLiteral("Starting transcription from Voice Over…"));
    emit draft_.captionText().transcriptionStateChanged();
    draft_.captionText().setTranscribeStatus(QStringLiteral("Transcribing Voice Over…"));
    if (draft_.captionText().isRefreshingCaptions()) {
        waitingForCaptionSync_ = true;
        emit draft_.captionText().transcriptionStateChanged();
        return;
    }
    emit draft_.captionText().transcriptionStateChanged();
    const double clipStart = draft_.startTime();
    const double clipEnd = draft_.endTime();
    const QString wav =
        QDir(draft_.workFolder())
            .filePath(QStringLiteral("vo_%1.wav")
                          .arg(draft_.clip().id.toString(QUuid::WithoutBraces).toUpper()));
    const auto transcribe = draft_.services().transcribe;
    const core::CancellationToken token = draft_.backgroundToken();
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
            draft_.captionText().setTranscribing(false);
            if (token.isCancelled()) return;
            const auto& current = draft_.audio().voiceOverPath();
            if (!error.isEmpty()) {
                draft_.captionText().setTranscribeStatus(
                    QStringLiteral("Voice Over transcription failed: %1").arg(error));
            } else if (!current || *current != takePath || clipStart != draft_.startTime() ||
                       clipEnd != draft_.endTime()) {
                draft_.captionText().setTranscribeStatus(
                    QStringLiteral("The clip changed while the voice-over was transcribed."));
            } else {
                const auto lines =
                    captions::transcriptCaptionLines(segments, clipStart, clipEnd, 30.0);
                if (lines.empty()) {
                    draft_.captionText().setTranscribeStatus(
                        QStringLiteral("No speech detected in the voice-over."));
                } else {
                    draft_.captionText().setVoiceOverCaptions(lines);
                    QJsonObject body{{"clipStart", clipStart},
                                     {"clipEnd", clipEnd},
                                     {"lines", captions::encodeCaptionLines(lines)}};
                    const auto written =
                        core::AtomicFile::write(voiceOverCaptionsFile(takePath),
                                                QJsonDocument(body).toJson(QJsonDocument::Compact));
                    if (!written)
                        qCWarning(lcEditor).noquote()
                            << "[ClipEditor] Voice-over captions not written:" << written.reason;
                    draft_.cuts().dropCut();
                    draft_.captionText().showUncutCaptions(lines);
                    draft_.titles().regenerateMetadataForNewWords();
                    draft_.markUnsaved();
                    draft_.captionText().setTranscribeStatus(
                        QStringLiteral("Voice Over transcribed successfully."));
                }
            }
            emit draft_.captionText().transcriptionStateChanged();
        });
}

}  // namespace vantorel::editor
