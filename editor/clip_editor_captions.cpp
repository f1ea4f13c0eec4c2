// The caption panel's and live caption preview's share of the editor model:
// the spoken word, the emoji reactions, the transcription language and
// restoring filler words.
#include "editor/clip_editor_view_model.h"

#include "transcription/project_transcription_preferences.h"

#include <algorithm>

namespace vantorel::editor {

int ClipEditorViewModel::currentCaptionWordIndex() const {
    const double t = clipPlaybackTime();
    const int chunk = activeChunkIndex(t);
    if (chunk < 0 || chunk >= static_cast<int>(captionChunks_.size())) return -1;
    const auto& words = captionChunks_[static_cast<size_t>(chunk)].words;
    // The word being spoken, else the last one already begun (a pause keeps it lit).
    int last = -1;
    for (size_t i = 0; i < words.size(); ++i) {
        if (t >= words[i].start && t < words[i].end) return static_cast<int>(i);
        if (words[i].start <= t) last = static_cast<int>(i);
    }
    return last;
}

std::vector<captions::EmojiTimelineEvent> ClipEditorViewModel::emojiReactTimeline() const {
    // The reactions the export burns: the shown captions' words with the
    // language model's suggestions for the clip.
    const auto rationale = clip_.decodedRationale();
    return captions::emojiReactionsForCaptionLines(captions_,
                                                   rationale ? rationale->llmEmojis : std::nullopt);
}

transcription::TranscriptionLanguage ClipEditorViewModel::transcriptionLanguage() const {
    return transcription::ProjectTranscriptionPreferences::savedLanguage(project_.id);
}

void ClipEditorViewModel::setTranscriptionLanguage(transcription::TranscriptionLanguage language) {
    if (language == transcriptionLanguage()) return;
    transcription::ProjectTranscriptionPreferences::saveLanguage(language, project_.id);
    emit transcriptionStateChanged();
}

bool ClipEditorViewModel::restoreFillerWords() {
    if (keepSegments_.empty() && !fillerCutJSON_) return true;
    clearFillerCut();
    fillerMessage_.clear();
    emit fillerMessageChanged();
    return saveNow();
}

}  // namespace vantorel::editor
