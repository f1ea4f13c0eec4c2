#pragma once

#include "core/transcript_segment.h"

#include <QString>
#include <QStringList>

#include <vector>

// Word-timing functions used across the program (a stateless namespace). This
// file holds the text side: turning raw recogniser tokens into clean caption
// words, joining words into display text and inventing or bounding timings.
// The plausibility tests, word insertion, sync chunks and line timing passes
// live in the neighbouring caption_timing_*.h / caption_sync_chunks.h files.
namespace vantorel::captions::CaptionTimingRepair {

using Words = std::vector<core::WordTiming>;

// Raw recogniser tokens (in recogniser order) to clean caption words: tokens
// joined, glued words split, fragments merged, sentences split and capitalised.
// Every output word carries no speaker id.
Words repairWordTimings(const Words& words);

// Display text of tokens: trimmed, joined with single spaces, no space before
// punctuation, a space and a capital after a sentence end.
QString joinedText(const QStringList& tokens);
QString joinedWordText(const Words& words);

// True when the token, trimmed of spaces and tabs, is non-empty and made only of
// . , ! ? ; : ' " … - – —
bool isPunctuationOnly(const QString& token);

// A word of the built-in lexicon, or one the en_US spell checker accepts.
bool isKnownWord(const QString& token);

// Words of `text` spread over start...end by a text weight (digits and
// punctuation weigh more), every word a word start.
Words spreadWords(const QString& text, double start, double end);

// Words bounded to 0...duration (at least 0.1), sorted by start, fresh ids.
Words clampWords(const Words& words, double duration);

// --- pieces of the repair, exposed for tests ---------------------------------
bool isAbbreviationOrInitial(const QString& token);
QString fixSentenceSpacing(const QString& text);
Words splitGluedWord(const core::WordTiming& word);
bool shouldMergeFragments(const core::WordTiming& previous, const core::WordTiming& word);
Words splitAtSentencePunctuation(const core::WordTiming& word);
Words capitalizeSentenceStarts(const Words& words);

}  // namespace vantorel::captions::CaptionTimingRepair
