/*
 * Passes the audio mix and voice-over takes of the open clip on to the editor that owns the clip.
 * Mix changes come in through applyAudioAdjustmentsToPlayer and become a single player volume plus
 * a mute flag; edit marks, transcription and playback are forwarded to the editor's other models.
 * The editor is held by reference, so it must outlive this object.
 */
#include "editor/editor_audio_model.h"

#include "editor/clip_editor_view_model.h"
#include "treatments/model/voice_over_paths.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

EditorAudioModel::EditorAudioModel(ClipEditorViewModel& editor,
                                   treatments::VoiceOverService& recorder)
    : ClipAudioViewModel(recorder, editor.clip().id.toString(QUuid::WithoutBraces).toUpper(), {},
                         std::nullopt),
      editor_(editor) {}

void EditorAudioModel::applyAudioAdjustmentsToPlayer(
    const std::optional<treatments::AudioAdjustments>& value) {
    const auto& player = editor_.services().player;
    if (!player) return;
    const treatments::AudioAdjustments& a = value ? *value : audioAdjustments();
    player->setVolume(playerVolume(a));
    player->setMuted(a.isMuted);
}

bool EditorAudioModel::hasUnsavedChanges() const {
    return editor_.hasUnsavedChanges();
}

bool EditorAudioModel::isTranscribing() const {
    return editor_.captionText().isTranscribing();
}

std::optional<QString> EditorAudioModel::transcribeStatusMessage() const {
    return editor_.captionText().transcribeStatusMessage();
}

bool EditorAudioModel::canTranscribe() const {
    return static_cast<bool>(editor_.services().transcribe);
}

void EditorAudioModel::transcribeVoiceOver() {
    editor_.voiceOver().transcribeVoiceOver();
}

void EditorAudioModel::markEdited() {
    editor_.markEdited();
}

void EditorAudioModel::markUnsaved() {
    editor_.markUnsaved();
}

std::optional<QString> EditorAudioModel::nextTakePath() const {
    // A new file for every take: the saved take stays until a save without
    // it succeeds, so reverting the editor brings it back.
    const auto fixed = ClipAudioViewModel::nextTakePath();
    if (!fixed) return std::nullopt;
    QString path = *fixed;
    // Puts the millisecond clock before the last four characters, which are taken to be the dot
    // and extension: take.wav becomes take_1700000000000.wav. The base path must therefore have at
    // least four characters.
    path.insert(path.size() - 4, QStringLiteral("_%1").arg(QDateTime::currentMSecsSinceEpoch()));
    return path;
}

void EditorAudioModel::takeAttached(const QString& path) {
    editor_.noteSessionTake(path);
    editor_.captionText().setVoiceOverCaptions({});
}

void EditorAudioModel::releaseTake(const QString&) {
    // The file goes when a save without it succeeds; the clip's own words
    // come back at once.
    editor_.captionText().setVoiceOverCaptions({});
    editor_.captionText().reloadCaptions();
}

void EditorAudioModel::muteClipForPreview() {
    editor_.playback().seek(editor_.startTime());
    editor_.playback().play();
    // Mutes the player directly and leaves the mix alone, so nothing is marked as edited. The next
    // applyAudioAdjustmentsToPlayer call sets the flag from the mix again.
    if (const auto& player = editor_.services().player) player->setMuted(true);
}

double EditorAudioModel::playerVolume(const treatments::AudioAdjustments& a) {
    if (a.isMuted) return 0.0;
    // Volume 0.5 at 0 dB gives 0.5, and 1.0 at +6 dB gives about 1.995, which is cut to 1. A NaN
    // or infinite product plays as silence.
    const double volume = std::max(a.volume, 0.0) * std::pow(10.0, a.gainDb / 20.0);
    return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
}

}  // namespace vantorel::editor
