#pragma once

#include "core/transcript_segment.h"

#include <QString>
#include <QStringList>

#include <vector>

// Transcript and word-timing tests shared by the store's cache guard, the
// quality filter and the captions area (which builds its timing repair on
// these rather than copying them).
namespace vantorel::core::TranscriptChecks {

// Joins trimmed, non-empty token texts with single spaces, closes up the space
// before , . ! ? ; : and around "-", fixes sentence spacing and capitals, and
// collapses double spaces. Empty list gives "".
QString joinedText(const QStringList& tokens);
// joinedText of the words' texts, in list order.
QString joinedWordText(const std::vector<WordTiming>& words);
// What the transcript says between `start` and `end`: the words that overlap
// the range (one that only touches an edge is outside it), in time order, as
// joinedText joins them. A segment without words that overlaps the range
// gives its whole text. Empty when nothing is said there.
QString rangeText(const std::vector<TranscriptSegment>& segments, double start, double end);
// Inserts a space after . ! ? … directly followed by a letter, then upper-cases
// the first letter after sentence punctuation (the text's first letter stays).
QString fixSentenceSpacing(const QString& text);

// Every character (after trimming spaces and tabs) is one of
// . , ! ? ; : ' " … - – —; false for an empty token.
bool isPunctuationOnlyToken(const QString& token);
// Sentence punctuation: . ! ? …
bool isSentencePunctuation(QChar c);

// Some segment has ≥ 5 characters of non-gibberish, non-stock-phrase text and
// at least two word timings; false for an empty or gibberish transcript.
bool hasMeaningfulSpeech(const std::vector<TranscriptSegment>& segments);

// True when the timings look measured rather than synthetic or quantized.
bool hasMeasuredTimings(const std::vector<WordTiming>& words);
// Same test under the captions area's name.
inline bool hasNaturalTimings(const std::vector<WordTiming>& words) {
    return hasMeasuredTimings(words);
}

}  // namespace vantorel::core::TranscriptChecks
