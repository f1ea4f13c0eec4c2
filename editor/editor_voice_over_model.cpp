/*
 * Takes one voice-over from recording to captions, with the audio model holding the take and the
 * draft's callbacks reaching the rest of the editor. Signals from the audio model start and pause
 * the preview, and a polling timer ends the take when the preview reaches the clip's end.
 * Transcription runs in the background on copied values, and its completion handler checks that
 * take and range are unchanged before it shows captions. A request made during a caption sync is
 * parked in a flag until captionTranscriptionChanged is called after the sync.
 */
#include "editor/editor_voice_over_model.h"

#include "captions/caption_line_builder.h"
#include "captions/export_caption_lines.h"
#include "core/atomic_file.h"
#include "core/background_work.h"
#include "editor/editor_logging.h"
#include "editor/transcript_merge.h"
#include "editor/voice_over_take_files.h"
#include "media/audio_service.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/voice_over_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::editor {

EditorVoiceOverModel::EditorVoiceOverModel(treatments::ClipAudioViewModel& audio,
                                           VoiceOverDraft draft, QObject* parent)
    : QObject(parent), audio_(audio), draft_(std::move(draft)) {
    // The narration is spoken over the clip: it plays from its start while
    // recording, and the take ends with the clip.
    connect(&audio_, &treatments::ClipAudioViewModel::recordingStarted, this, [this] {
        draft_.playFromStart();
        takeEndTimer_.setInterval(100);
        takeEndTimer_.start();
    });
    connect(&takeEndTimer_, &QTimer::timeout, this, [this] {
        const auto time = draft_.playingTime();
        // No playing time counts as the end too, so a preview that is paused or never started
        // stops the take at the next tick. For a clip of 10.0 to 13.0 the take stops once the
        // preview is at about 12.98, or up to a tick later.
        if (!time || *time >= draft_.range().end - 0.02) audio_.stopVoiceOverRecording();
    });
    connect(&audio_, &treatments::ClipAudioViewModel::recordingStopping, this, [this] {
        takeEndTimer_.stop();
        draft_.pausePreview();
    });
}

void EditorVoiceOverModel::captionTranscriptionChanged() {
    // A take finished while the captions were being synced in the background
    // is transcribed as soon as that sync ends.
    if (!waitingForCaptionSync_ || draft_.isSyncingCaptions()) return;
    // The flag goes first, so a notice raised from the calls below finds nothing waiting. The
    // transcribing state must be dropped as well, because transcribeVoiceOver returns at once
    // while it is set.
    waitingForCaptionSync_ = false;
    draft_.setTranscribing(false);
    transcribeVoiceOver();
}

const std::optional<QString>& EditorVoiceOverModel::voiceOverPath() const {
    return audio_.storedVoiceOverPath();
}

std::optional<int> EditorVoiceOverModel::voiceOverCountdown() const {
    return audio_.voCountdown();
}

bool EditorVoiceOverModel::isRecordingVoiceOver() const {
    return audio_.isRecordingVO();
}

bool EditorVoiceOverModel::startVoiceOverRecording() {
    return audio_.startVoiceOverRecording(audio_.service().selectedMicrophone());
}

void EditorVoiceOverModel::stopVoiceOverRecording() {
    audio_.stopVoiceOverRecording();
}

void EditorVoiceOverModel::finishVoiceOverTake() {
    // Stopped first so that no tick asks for another stop while the audio model finishes the take.
    takeEndTimer_.stop();
    audio_.finishPendingTake();
}

void EditorVoiceOverModel::playVoiceOverPreview() {
    audio_.playVoiceOverPreview();
}

void EditorVoiceOverModel::deleteVoiceOver() {
    audio_.deleteVoiceOver();
}

void EditorVoiceOverModel::transcribeVoiceOver() {
    const auto take = audio_.voiceOverPath();
    if (draft_.isTranscribing() || !take || !draft_.transcribe) return;
    draft_.setTranscribing(true);
    draft_.setTranscribeStatus(QStringLiteral("Starting transcription from Voice Over…"));
    // Announced before the text changes again, or listeners would miss the first status.
    draft_.transcriptionStateChanged();
    draft_.setTranscribeStatus(QStringLiteral("Transcribing Voice Over…"));
    if (draft_.isSyncingCaptions()) {
        // The transcribing state stays set during the wait, which turns away further requests.
        waitingForCaptionSync_ = true;
        draft_.transcriptionStateChanged();
        return;
    }
    draft_.transcriptionStateChanged();
    // Range, take path, engine and token are copied here: the worker uses only copies, and the
    // completion handler compares range and path with the current ones.
    const TrimRange range = draft_.range();
    const double clipStart = range.start;
    const double clipEnd = range.end;
    const QString wav =
        QDir(draft_.workFolder())
            .filePath(QStringLiteral("vo_%1.wav")
                          .arg(draft_.clipId.toString(QUuid::WithoutBraces).toUpper()));
    const auto transcribe = draft_.transcribe;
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
                // The scratch file goes on failure too, and the exception becomes text, which the
                // handler reads as failure.
                QFile::remove(wav);
                return {{}, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& outcome) {
            const auto& [segments, error] = outcome;
            // Cleared before the cancellation check, so a cancelled run does not leave the state
            // set; it ends without a status or notice.
            draft_.setTranscribing(false);
            if (token.isCancelled()) return;
            // The words were fitted to the old range: had 10.0 to 13.0 been cut to 10.0 to 11.0
            // meanwhile, a word 1.5 s into the take would lie past the end. Such a result is
            // dropped.
            const auto& current = audio_.voiceOverPath();
            if (!error.isEmpty()) {
                draft_.setTranscribeStatus(
                    QStringLiteral("Voice Over transcription failed: %1").arg(error));
            } else if (!current || *current != takePath || draft_.range() != range) {
                draft_.setTranscribeStatus(
                    QStringLiteral("The clip changed while the voice-over was transcribed."));
            } else {
                const auto lines =
                    captions::transcriptCaptionLines(segments, clipStart, clipEnd, 30.0);
                if (lines.empty()) {
                    draft_.setTranscribeStatus(
                        QStringLiteral("No speech detected in the voice-over."));
                } else {
                    QJsonObject body{{"clipStart", clipStart},
                                     {"clipEnd", clipEnd},
                                     {"lines", captions::encodeCaptionLines(lines)}};
                    const auto written =
                        core::AtomicFile::write(voiceOverCaptionsFile(takePath),
                                                QJsonDocument(body).toJson(QJsonDocument::Compact));
                    // A failed write is only logged; the captions are still shown and the status
                    // still reports success.
                    if (!written)
                        qCWarning(lcEditor).noquote()
                            << "[ClipEditor] Voice-over captions not written:" << written.reason;
                    draft_.showTakeCaptions(lines);
                    draft_.setTranscribeStatus(
                        QStringLiteral("Voice Over transcribed successfully."));
                }
            }
            draft_.transcriptionStateChanged();
        });
}

}  // namespace vantorel::editor
