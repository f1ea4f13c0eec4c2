#include "editor/clip_editor_audio.h"

#include "editor/clip_editor_view_model.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

// The recorder of an editor opened without one: no microphones to offer.
class NoMicrophones : public treatments::AudioCaptureBackend {
public:
    QList<treatments::MicrophoneInfo> microphones() override { return {}; }
    std::unique_ptr<treatments::AudioCapture> open(const treatments::MicrophoneInfo&,
                                                   QString* error) override {
        if (error) *error = QStringLiteral("No microphone is available.");
        return nullptr;
    }
};

}  // namespace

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
    if (const auto& player = editor_.services().player) player->setMuted(true);
}

double EditorAudioModel::playerVolume(const treatments::AudioAdjustments& a) {
    if (a.isMuted) return 0.0;
    const double volume = std::max(a.volume, 0.0) * std::pow(10.0, a.gainDb / 20.0);
    return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
}

// ---- the editor's side ------------------------------------------------------------

void ClipEditorViewModel::setupAudioModel() {
    treatments::VoiceOverService* recorder = services_.voiceOver;
    if (!recorder) {
        ownRecorder_ =
            std::make_unique<treatments::VoiceOverService>(std::make_unique<NoMicrophones>());
        recorder = ownRecorder_.get();
    }
    audio_ = std::make_unique<EditorAudioModel>(*this, *recorder);
    audio_->setCountdownInterval(services_.voiceOverCountdownStepMs);
    EditorAudioModel* audio = audio_.get();
    connect(audio, &treatments::ClipAudioViewModel::audioAdjustmentsChanged, this,
            &ClipEditorViewModel::adjustmentsChanged);
    connect(audio, &treatments::ClipAudioViewModel::voiceOverChanged, this,
            &ClipEditorViewModel::voiceOverChanged);
    connect(audio, &treatments::ClipAudioViewModel::recordingStateChanged, this,
            &ClipEditorViewModel::voiceOverChanged);
    connect(captionText_.get(), &EditorCaptionTextModel::transcriptionStateChanged, audio,
            &treatments::ClipAudioViewModel::transcriptionChanged);
    connect(this, &ClipEditorViewModel::saveStateChanged, audio,
            &treatments::ClipAudioViewModel::unsavedChangesChanged);
    connect(audio, &treatments::ClipAudioViewModel::errorChanged, this, [this] {
        if (!audio_->lastError().isEmpty()) reportError(audio_->lastError());
    });
    voiceOver_->followRecording();
}

treatments::ClipAudioViewModel& ClipEditorViewModel::audioModel() const {
    return *audio_;
}

void ClipEditorViewModel::applyAudioToPlayer() {
    audio_->applyAudioAdjustmentsToPlayer();
}

}  // namespace vantorel::editor
