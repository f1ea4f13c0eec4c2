#pragma once

#include "captions/caption_line.h"
#include "core/clip_rationale.h"
#include "core/transcript_segment.h"

#include <QString>

#include <optional>
#include <vector>

// Automatic emoji reactions: a short, well-spaced list of emoji pop-ups timed
// to telling words of a clip, from the word lexicon and the language model's
// suggestions. Pure; any thread.
namespace vantorel::captions {

struct EmojiTimelineEvent {
    QString emoji;
    double startTime = 0;  // max(0, word start − 0.38)
    double endTime = 0;    // startTime + 0.85
    QString triggerWord;   // the word as transcribed
    double score = 0;

    bool operator==(const EmojiTimelineEvent&) const = default;
};

// `words` in the caller's time order (not re-sorted); `duration` in seconds.
std::vector<EmojiTimelineEvent> detectEmojiTimelineEvents(
    const std::vector<core::WordTiming>& words,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis, double duration);

// The reactions over a clip's caption lines, on the lines' time axis: all
// their words in time order, over the span the lines cover, with the
// language model's suggestions for the clip (`ClipRationale::llmEmojis`, none
// when the clip has no rationale). The editor's preview and the export both
// choose their reactions here, so the clip shows the same ones in both.
std::vector<EmojiTimelineEvent> emojiReactionsForCaptionLines(
    const std::vector<CaptionLine>& lines,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis);

}  // namespace vantorel::captions
