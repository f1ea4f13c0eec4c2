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
    // The same reactions the export burns: from the shown captions' words.
    std::vector<core::WordTiming> words;
    double lineEnd = 0;
    for (const auto& line : captions_) {
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
        lineEnd = std::max(lineEnd, line.endTime);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    double wordEnd = -1;
    for (const auto& w : words) wordEnd = std::max(wordEnd, w.end);
    const double duration = std::max(words.empty() ? 1.0 : wordEnd + 1.0, lineEnd);
    return captions::detectEmojiTimelineEvents(words, std::nullopt, duration);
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
