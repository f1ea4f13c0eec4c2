#pragma once

#include "captions/caption_line.h"
#include "core/transcript_segment.h"

#include <vector>

// Subtitle captions for a plain subtitle file (SRT) from recognised words:
// at most `maxRows` rows of `maxCharsPerRow` characters (grapheme clusters) and
// `maxSeconds` a caption, preferring to end after a sentence and before a
// conjunction, never leaving an article at the end of a row, and keeping
// capitalised names together. Pure.
namespace vantorel::captions::SidecarCaptionLines {

// The words in the order given (trimmed, blanks dropped, fresh ids, no
// speaker); each caption's text is its words joined by single spaces.
CaptionLines sidecarCaptionLines(const std::vector<core::WordTiming>& words, int maxCharsPerRow,
                                 int maxRows, double maxSeconds);

// A caption of words `group`: from the first word's start to the last word's
// end, at least 0.04 s and at most `maxSeconds` long.
CaptionLine makeSidecarCaptionLine(const std::vector<core::WordTiming>& group, double maxSeconds);

// The previous word is an article, or both words are capitalised and longer
// than one character.
bool keepWordsTogether(const QString& previous, const QString& next);

}  // namespace vantorel::captions::SidecarCaptionLines
