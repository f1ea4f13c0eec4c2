#pragma once

#include "treatments/clip_audio_view_model.h"

namespace vantorel::editor {

class ClipEditorViewModel;

// The open clip's audio model inside the editor: the mix and the take live
// here once, while edit tracking, the autosave, the preview player, where
// takes are written and the transcription of a take are the editor's.
class EditorAudioModel final : public treatments::ClipAudioViewModel {
    Q_OBJECT
public:
    EditorAudioModel(ClipEditorViewModel& editor, treatments::VoiceOverService& recorder);

    // The player's volume for the settings: 0 when muted, else
    // min(max(volume, 0) × 10^(gain/20), 1).
    static double playerVolume(const treatments::AudioAdjustments& adjustments);

    void applyAudioAdjustmentsToPlayer(
        const std::optional<treatments::AudioAdjustments>& value = std::nullopt) override;
    bool hasUnsavedChanges() const override;
    bool isTranscribing() const override;
    std::optional<QString> transcribeStatusMessage() const override;
    bool canTranscribe() const override;
    void transcribeVoiceOver() override;

protected:
    void markEdited() override;
    void markUnsaved() override;
    std::optional<QString> nextTakePath() const override;
    void takeAttached(const QString& path) override;
    void releaseTake(const QString& path) override;
    void muteClipForPreview() override;

private:
    ClipEditorViewModel& editor_;
};

}  // namespace vantorel::editor
