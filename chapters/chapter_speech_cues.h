#pragma once

#include "core/transcript_segment.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

// Spoken section markers ("step three", "secondly", "moving on to ...") and
// topic shifts in a transcript, each with a short title seed.
namespace vantorel::chapters {

struct ChapterSpeechCue {
    enum class Kind { numberedStep, discourse, semantic };

    QUuid id;
    double timestamp = 0.0;
    QString markerText;  // "step 3", "second", "moving on", or "topic"
    QString titleSeed;   // at most 50 characters
    Kind kind = Kind::discourse;
    bool operator==(const ChapterSpeechCue&) const = default;
};

namespace ChapterGenerationService {

// Numbered labels, sentence-opening ordinals and discourse phrases, in time
// order, no two closer than 8 s. Without word timings the segment texts are
// searched with a regular expression instead.
std::vector<ChapterSpeechCue> speechCues(const core::TranscriptSegments& segments);

// Boundaries at the starts of semantic segments, about one per two minutes
// (3 to 20), in time order.
std::vector<ChapterSpeechCue> topicShiftCues(const core::TranscriptSegments& segments,
                                             double duration);

// A few content words of the first sentence of `text` (at most 50 characters),
// or `fallback` when nothing is left.
QString titleSeed(const QString& text, const QString& fallback);

// ---- Steps, exposed for tests
std::vector<core::WordTiming> transcriptWords(const core::TranscriptSegments& segments);
std::optional<QString> spokenNumber(const QString& normalizedWord);
std::optional<QString> ordinalMarker(const QString& normalizedWord);
// Length and marker of the discourse phrase starting at `index`.
std::optional<std::pair<int, QString>> discoursePhrase(const QStringList& normalizedWords,
                                                       int index);
bool startsSentence(int index, const std::vector<core::WordTiming>& words);
std::vector<ChapterSpeechCue> dedupeCues(std::vector<ChapterSpeechCue> cues, double spacing);
std::vector<ChapterSpeechCue> regexSpeechCues(const core::TranscriptSegments& segments);
// Lower case, punctuation removed at both ends.
QString normalizeWord(const QString& word);
// First letter of every space-separated word upper case.
QString capitalizeWords(const QString& text);
// Punctuation characters removed at both ends.
QString trimPunctuation(const QString& text);

}  // namespace ChapterGenerationService
}  // namespace vantorel::chapters
