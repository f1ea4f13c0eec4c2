#pragma once

#include "core/transcript_checks.h"
#include "core/transcript_segment.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

// Removes what speech recognisers produce where nobody speaks: non-speech
// tags, stock closing phrases, gibberish and text repeated over and over.
// All functions are pure and safe on any thread.
namespace vantorel::core::TranscriptQualityFilter {

const QStringList& hallucinationPhrases();
const QStringList& embeddedHallucinationPhrases();

std::vector<TranscriptSegment> cleanTranscriptSegments(
    const std::vector<TranscriptSegment>& segments);
bool transcriptLooksGibberish(const std::vector<TranscriptSegment>& segments);
// Sorted by start, tags, symbol tokens and impossible words removed; a gibberish or repeated
// window of 3 to 8 words goes whole, a stock phrase takes only its own words,
// and an ordinary-speech stock phrase ("i'm not going to") goes only when it
// is the whole list. Every kept word gets a fresh id and no speaker.
std::vector<WordTiming> cleanWordTimings(const std::vector<WordTiming>& words);

// A word no speech engine hears, though a stored transcript may hold it: a
// subtitle timing line or a piece of one ("00:00:01,000 --> 00:00:02,000"),
// or a word longer than any spoken one. It goes alone; the words around it
// stay.
inline constexpr int kLongestWordCharacters = 60;
bool isImpossibleWord(const QString& word);
// The text's whitespace-separated pieces without the impossible words.
QString withoutImpossibleWords(const QString& text);

QString stripNonSpeechTags(const QString& text);
bool isNonSpeechToken(const QString& token);
bool isSymbolNoiseToken(const QString& token);
bool isGibberishText(const QString& text);
bool isHallucinationPhrase(const QString& text);
bool containsHallucinationPhrase(const QString& text);
// True when the text holds a closing line of a video ("thanks for watching",
// "like and subscribe", ...) anywhere: speech, but never a title or a hook.
bool containsClosingPhrase(const QString& text);
bool isNoiseText(const QString& text);
bool isNoiseSegment(const TranscriptSegment& segment);
// `text` already trimmed and lower-cased by the caller.
bool isTrivialFillerText(const QString& text);
QHash<QString, int> textFrequencies(const std::vector<TranscriptSegment>& segments);
bool containsAwkwardNounPhrase(const QString& text);
bool isSingleMassNoun(const QString& text);
bool isUsableHeadlineText(const QString& text);

namespace detail {
template <typename Words>
std::vector<WordTiming> toVector(const Words& words) {
    return std::vector<WordTiming>(words.begin(), words.end());
}
template <typename Words>
Words fromVector(const std::vector<WordTiming>& words) {
    return Words(words.begin(), words.end());
}
}  // namespace detail

// Caption lines (the captions area's CaptionLine: id, text, startTime,
// endTime, wordTimings, firstLineWordCount) are handled generically so the
// store's library needs nothing from the captions area.
template <typename Lines>
Lines cleanCaptionLines(const Lines& lines) {
    Lines out;
    for (const auto& line : lines) {
        const QString trimmed = line.text.trimmed();
        if (isNoiseText(trimmed)) continue;
        auto copy = line;
        copy.id = QUuid::createUuid();
        if (!line.wordTimings.empty()) {
            QStringList texts;
            for (const auto& w : line.wordTimings) texts << w.word;
            copy.text = TranscriptChecks::joinedText(texts);
        } else {
            copy.text = trimmed;
        }
        copy.firstLineWordCount = {};
        out.push_back(copy);
    }
    return out;
}

template <typename Lines>
Lines cleanCaptionLineWords(const Lines& lines) {
    Lines out;
    for (const auto& line : lines) {
        const auto cleaned = cleanWordTimings(detail::toVector(line.wordTimings));
        if (cleaned.empty()) {
            if (!isNoiseText(line.text)) out.push_back(line);
            continue;
        }
        auto copy = line;
        copy.id = QUuid::createUuid();
        copy.text = TranscriptChecks::joinedWordText(cleaned);
        copy.startTime = cleaned.front().start;
        copy.endTime = cleaned.back().end;
        copy.wordTimings = detail::fromVector<std::decay_t<decltype(line.wordTimings)>>(cleaned);
        copy.firstLineWordCount = {};
        out.push_back(copy);
    }
    return out;
}

}  // namespace vantorel::core::TranscriptQualityFilter
