// The clip's captions as shown: the lines the preview and the export read,
// their display chunks, the spoken word and the emoji reactions.
#include "editor/clip_editor_view_model.h"

#include "captions/caption_sync_chunks.h"

#include <algorithm>

namespace vantorel::editor {

namespace Repair = captions::CaptionTimingRepair;

void ClipEditorViewModel::setCaptions(captions::CaptionLines lines) {
    ++captionGeneration_;
    captions_ = std::move(lines);
    buildCaptionChunks();
    emit captionsChanged();
}

void ClipEditorViewModel::buildCaptionChunks() {
    // Always from the lines as shown, so cuts, masks and translations stay
    // in the preview and its times stay on the playing timeline.
    std::vector<core::WordTiming> words;
    for (const auto& line : captions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    const int perRow = int(std::clamp<qint64>(captionStyle_.wordsPerRow, 1, 4));
    captionChunks_ = Repair::syncChunks(words, perRow, captionStyle_, 1080, effectiveDuration());
}

int ClipEditorViewModel::activeChunkIndex(double clipTime) const {
    for (size_t i = 0; i < captionChunks_.size(); ++i)
        if (clipTime >= captionChunks_[i].visibleStart && clipTime < captionChunks_[i].visibleEnd)
            return int(i);
    return -1;
}

int ClipEditorViewModel::activeCaptionLineIndex(double clipTime) const {
    for (size_t i = 0; i < captions_.size(); ++i)
        if (clipTime >= captions_[i].startTime && clipTime < captions_[i].endTime) return int(i);
    return -1;
}

int ClipEditorViewModel::currentCaptionWordIndex() const {
    const double t = playback_->clipPlaybackTime();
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

}  // namespace vantorel::editor
