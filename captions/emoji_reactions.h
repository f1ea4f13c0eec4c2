#pragma once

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

}  // namespace vantorel::captions
