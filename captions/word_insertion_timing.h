#pragma once

#include "core/transcript_segment.h"

#include <QString>

#include <optional>

// Time slots for a word the user inserts beside an existing (anchor) word: the
// free gap first, then time taken from the anchor, then from the far
// neighbour, never shrinking either below 0.08 s.
namespace vantorel::captions::CaptionTimingRepair {

enum class WordInsertPlacement { before, after };
QString rawValue(WordInsertPlacement placement);  // "before", "after"

struct WordInsertTimingResult {
    core::WordTiming inserted;
    std::optional<core::WordTiming> adjustedPrevious;
    core::WordTiming adjustedAnchor;
    std::optional<core::WordTiming> adjustedNext;

    bool operator==(const WordInsertTimingResult&) const = default;
};

// Moves the word's start later by up to `amount`, keeping at least 0.08 s;
// returns the time taken.
double takeFromStart(core::WordTiming& word, double amount);
// Moves the word's end earlier by up to `amount`, keeping at least 0.08 s.
double takeFromEnd(core::WordTiming& word, double amount);

// The new word before `anchor`; `previous` and `anchor` are shortened in place
// when the gap is too small.
core::WordTiming insertWordBefore(const QString& text, std::optional<core::WordTiming>& previous,
                                  core::WordTiming& anchor, double desiredDuration);
// The new word after `anchor`; `anchor` and `next` are shortened in place.
core::WordTiming insertWordAfter(const QString& text, core::WordTiming& anchor,
                                 std::optional<core::WordTiming>& next, double desiredDuration);

}  // namespace vantorel::captions::CaptionTimingRepair
