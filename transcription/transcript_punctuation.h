#pragma once

#include "core/transcript_segment.h"

#include <QString>

#include <vector>

// Restores sentences to what the speech recogniser writes: lower-case words
// without punctuation. Works on this machine alone, with no network:
//  - a sentence ends at a pause long enough for one, unless the word tagger
//    says the word before it cannot end a sentence ("the", "of", "and", "I'm",
//    "will", ...) or the sentence would be under three words (a very long
//    pause allows a short one); after a long pause only an article, "to",
//    "of" or a conjunction keeps it open (the recogniser may mishear a word,
//    seldom a pause); a run of words with no such pause is broken at its
//    longest allowed pause;
//  - a sentence in question form ("do you", "how can we") ends with "?",
//    the others with "."; a shorter pause inside a sentence becomes a comma;
//  - each sentence starts with a capital, "i" and its contractions become
//    "I", "I'm", ..., and words the system dictionary (Debian's word list,
//    /usr/share/dict/american-english) lists only capitalised become proper
//    nouns. Without the dictionary, names simply stay lower case.
// Words, timings and their number are unchanged; only a word's text gains case
// and trailing punctuation, and a segment's text is rebuilt from its words.
// A transcript that already has sentence punctuation is returned as it is.
// Pure functions, safe on any thread.
namespace vantorel::transcription::TranscriptPunctuation {

// Pauses (seconds between one word's end and the next word's start).
inline constexpr double kSentencePause = 0.5;  // a sentence may end here
inline constexpr double kLongPause = 0.85;     // only an article, "to", "of" or a conjunction
                                               // keeps a sentence open here
inline constexpr double kCertainPause = 1.2;   // short sentences may end here
inline constexpr double kCommaPause = 0.3;     // a comma inside a sentence
// A sentence longer than this many words is broken at its longest pause.
inline constexpr int kLongSentenceWords = 28;

std::vector<core::TranscriptSegment> restore(const std::vector<core::TranscriptSegment>& segments);

// The same for one list of words in time order; `utteranceEnds` marks the
// words after which the recogniser closed an utterance (may be empty).
std::vector<core::WordTiming> restoreWords(const std::vector<core::WordTiming>& words,
                                           const std::vector<bool>& utteranceEnds = {});

// True when the words already carry sentence punctuation or sentence capitals
// (an engine or an import that writes them), so nothing is restored.
bool looksPunctuated(const std::vector<core::WordTiming>& words);

// The capitalised spelling of a proper noun ("monday" → "Monday"), or an
// empty string when the dictionary does not list the word only capitalised.
QString properNounSpelling(const QString& lowerWord);

// Whether the dictionary of capitalised words was found on this machine.
bool hasProperNounDictionary();

}  // namespace vantorel::transcription::TranscriptPunctuation
