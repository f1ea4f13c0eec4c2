// The clip's captions as shown: the lines the preview and the export read,
// their display chunks, the spoken word and the emoji reactions.
#include "editor/clip_editor_view_model.h"

#include "captions/ass_caption_timing.h"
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
    const auto& style = captionLook_->captionStyle();
    const int perRow = int(std::clamp<qint64>(style.wordsPerRow, 1, 4));
    captionChunks_ = Repair::syncChunks(words, perRow, style, 1080, effectiveDuration());
    // The chunks as lines over their visible spans, for the playhead lookup.
    captionChunkLines_.clear();
    captionChunkLines_.reserve(captionChunks_.size());
    for (const auto& chunk : captionChunks_) {
        captions::CaptionLine line;
        line.startTime = chunk.visibleStart;
        line.endTime = chunk.visibleEnd;
        line.wordTimings = chunk.words;
        captionChunkLines_.push_back(std::move(line));
    }
}

captions::CoreASSGenerator::ActivePosition ClipEditorViewModel::activeCaptionPosition(
    double clipTime) const {
    return captions::CoreASSGenerator::activePosition(captionChunkLines_, clipTime);
}

int ClipEditorViewModel::activeChunkIndex(double clipTime) const {
    return activeCaptionPosition(clipTime).line;
}

int ClipEditorViewModel::activeCaptionLineIndex(double clipTime) const {
    for (size_t i = 0; i < captions_.size(); ++i)
        if (clipTime >= captions_[i].startTime && clipTime < captions_[i].endTime) return int(i);
    return -1;
}

int ClipEditorViewModel::currentCaptionWordIndex() const {
    return activeCaptionPosition(playback_->clipPlaybackTime()).word;
}

std::vector<captions::EmojiTimelineEvent> ClipEditorViewModel::emojiReactTimeline() const {
    // The reactions the export burns: the shown captions' words with the
    // language model's suggestions for the clip.
    const auto rationale = clip_.decodedRationale();
    return captions::emojiReactionsForCaptionLines(captions_,
                                                   rationale ? rationale->llmEmojis : std::nullopt);
}

}  // namespace vantorel::editor
