#include "chapters/chapter_speech_cues.h"

#include "analysis/semantic_segmentation.h"
#include "core/text_units.h"
#include "pipeline/run_settings.h"
#include "platform/word_tagger.h"
#include "transcription/word_timing_helpers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vantorel::chapters::ChapterGenerationService {
namespace {

constexpr double kCueSpacing = 8.0;
constexpr int kSeedWindowWords = 12;
constexpr int kSeedLength = 50;
constexpr int kSeedContentWords = 6;
constexpr int kRegexSeedWindow = 80;
constexpr double kSecondsPerTopic = 120.0;
constexpr int kFewestTopics = 3;
constexpr int kMostTopics = 20;
constexpr double kLongestSegment = 300.0;
constexpr double kShortestSegment = 25.0;
constexpr double kShortestUsableSegment = 20.0;
constexpr double kEarliestTopic = 2.0;

const QStringList& sectionLabels() {
    static const QStringList labels{"step", "part", "chapter", "tip", "section", "phase"};
    return labels;
}

const QStringList& fillerWords() {
    static const QStringList words{"okay", "ok", "so", "um", "uh", "alright", "well", "now", "and"};
    return words;
}

QString firstCharacters(const QString& text, int count) {
    if (core::text::characterCount(text) <= count) return text;
    // Cut at a grapheme boundary.
    int taken = 0;
    int position = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (taken < count && finder.toNextBoundary() != -1) {
        position = finder.position();
        ++taken;
    }
    return text.left(position);
}

QString seedAfterWord(const std::vector<core::WordTiming>& words, int start,
                      const QString& fallback) {
    if (start >= int(words.size())) return titleSeed(fallback, fallback);
    QStringList tokens;
    for (int i = start; i < int(words.size()) && i < start + kSeedWindowWords; ++i)
        tokens << words[std::size_t(i)].word;
    return titleSeed(tokens.join(QLatin1Char(' ')), fallback);
}

// Forms of "be", "do" and "have" and the modal verbs: they carry no topic of
// their own, so a seed neither starts nor ends on one.
bool isAuxiliary(const QString& word) {
    static const QSet<QString> words{
        "is",      "am",     "are",    "was",   "were", "be",   "been",  "being", "do",
        "does",    "did",    "have",   "has",   "had",  "will", "would", "can",   "could",
        "shall",   "should", "may",    "might", "must", "'s",   "'re",   "'ve",   "'ll",
        "'d",      "’s",     "’re",    "’ve",   "’ll",  "’d",   "isn't", "don't", "didn't",
        "doesn't", "aren't", "wasn't", "can't", "won't"};
    return words.contains(word.toLower());
}

ChapterSpeechCue makeCue(double time, const QString& marker, const QString& seed,
                         ChapterSpeechCue::Kind kind) {
    return {QUuid::createUuid(), time, marker, seed, kind};
}

}  // namespace

QString trimPunctuation(const QString& text) {
    const auto points = text.toUcs4();
    int first = 0;
    int last = int(points.size());
    while (first < last && core::text::isPunctuation(points[first])) ++first;
    while (last > first && core::text::isPunctuation(points[last - 1])) --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + first,
                             last - first);
}

QString normalizeWord(const QString& word) {
    return trimPunctuation(word.toLower());
}

QString capitalizeWords(const QString& text) {
    QStringList words = text.split(QLatin1Char(' '));
    for (auto& w : words)
        if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1);
    return words.join(QLatin1Char(' '));
}

std::vector<core::WordTiming> transcriptWords(const core::TranscriptSegments& segments) {
    std::vector<core::WordTiming> words;
    for (const auto& s : segments)
        for (const auto& w : s.wordTimings)
            if (!w.word.trimmed().isEmpty()) words.push_back(w);
    return words;
}

std::optional<QString> spokenNumber(const QString& normalizedWord) {
    static const QHash<QString, int> table{{"one", 1},   {"two", 2},    {"three", 3}, {"four", 4},
                                           {"five", 5},  {"six", 6},    {"seven", 7}, {"eight", 8},
                                           {"nine", 9},  {"ten", 10},   {"first", 1}, {"second", 2},
                                           {"third", 3}, {"fourth", 4}, {"fifth", 5}};
    if (const auto it = table.find(normalizedWord); it != table.end())
        return QString::number(it.value());
    QString digits;
    for (const QChar c : normalizedWord)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    const int value = digits.toInt();
    if (value < 1 || value > 20) return std::nullopt;
    return QString::number(value);
}

std::optional<QString> ordinalMarker(const QString& normalizedWord) {
    static const QHash<QString, QString> table{{"first", "first"},     {"second", "second"},
                                               {"secondly", "second"}, {"third", "third"},
                                               {"thirdly", "third"},   {"finally", "finally"}};
    if (const auto it = table.find(normalizedWord); it != table.end()) return it.value();
    return std::nullopt;
}

std::optional<std::pair<int, QString>> discoursePhrase(const QStringList& words, int index) {
    struct Phrase {
        QStringList words;
        QString marker;
    };
    static const std::vector<Phrase> phrases{
        {{"moving", "on", "to"}, "moving on"}, {{"moving", "on"}, "moving on"},
        {{"next", "up"}, "next up"},           {{"next", "we're"}, "next"},
        {{"next", "we", "are"}, "next"},       {{"now", "let's"}, "now let's"},
        {{"now", "let", "us"}, "now let's"},   {{"in", "conclusion"}, "conclusion"},
        {{"to", "wrap", "up"}, "wrap up"},     {{"wrapping", "up"}, "wrap up"},
    };
    for (const auto& p : phrases) {
        if (index + p.words.size() > words.size()) continue;
        bool same = true;
        for (int k = 0; k < p.words.size() && same; ++k) {
            const QString& w = words[index + k];
            same = w == p.words[k] || (p.words == QStringList{"next", "we're"} && k == 1 &&
                                       w == QLatin1String("were"));
        }
        if (same) return std::pair{int(p.words.size()), p.marker};
    }
    if (index < words.size() && words[index] == QLatin1String("next") && index + 1 < words.size() &&
        words[index + 1].startsWith(QLatin1String("we")))
        return std::pair{2, QStringLiteral("next")};
    return std::nullopt;
}

bool startsSentence(int index, const std::vector<core::WordTiming>& words) {
    if (index == 0) return true;
    const QString& previous = words[std::size_t(index - 1)].word;
    return previous.endsWith(QLatin1Char('.')) || previous.endsWith(QLatin1Char('?')) ||
           previous.endsWith(QLatin1Char('!')) || previous.endsWith(QLatin1Char(':'));
}

QString titleSeed(const QString& text, const QString& fallback) {
    QString t = text.trimmed();
    const int cut = [&] {
        int best = -1;
        for (const QChar c : {QLatin1Char('.'), QLatin1Char('?'), QLatin1Char('!')}) {
            const int at = t.indexOf(c);
            if (at >= 0 && (best < 0 || at < best)) best = at;
        }
        return best;
    }();
    if (cut >= 0) t = t.left(cut);
    QStringList words = core::text::splitOnSpaces(t);
    while (!words.isEmpty() && fillerWords().contains(words.front().toLower())) words.removeFirst();
    QString seed = words.join(QLatin1Char(' '));
    if (!seed.isEmpty()) {
        // A run of the speaker's own words, not the content words picked out
        // of it: "are do see Ottawa features want" reads as nothing, "The
        // features you see in Ottawa" as a chapter.
        const QList<platform::TaggedToken> tokens = platform::WordTagger::tagWords(seed);
        const auto isContent = [&tokens](int i) {
            using C = platform::LexicalClass;
            const auto& token = tokens[i];
            const auto c = token.lexicalClass;
            if (c == C::Verb) return !isAuxiliary(token.text);
            return c == C::Noun || c == C::Adjective || c == C::Number;
        };
        // The recogniser's words carry no stops, so the run also ends where the
        // next clause begins (a conjunction), and on the last thing it names
        // when it names one: "went to the market and bought" reads as "Went to
        // the market".
        const auto isNaming = [&tokens](int i) {
            using C = platform::LexicalClass;
            const auto c = tokens[i].lexicalClass;
            return c == C::Noun || c == C::Adjective || c == C::Number;
        };
        int first = 0;
        while (first < tokens.size() && !isContent(first)) ++first;
        if (first < tokens.size()) {
            if (first > 0 && tokens[first - 1].lexicalClass == platform::LexicalClass::Determiner)
                --first;
            int last = std::min<int>(int(tokens.size()), first + kSeedContentWords) - 1;
            for (int i = first + 1; i <= last; ++i) {
                if (tokens[i].lexicalClass == platform::LexicalClass::Conjunction) {
                    last = i - 1;
                    break;
                }
            }
            int named = last;
            while (named > first && !isNaming(named)) --named;
            if (isNaming(named))
                last = named;
            else
                while (last > first && !isContent(last)) --last;
            const auto& a = tokens[first];
            const auto& b = tokens[last];
            seed = seed.mid(a.start, b.start + b.length - a.start);
            seed[0] = seed[0].toUpper();
        }
    }
    seed = trimPunctuation(seed.trimmed());
    if (seed.isEmpty()) seed = fallback;
    return firstCharacters(seed, kSeedLength);
}

std::vector<ChapterSpeechCue> dedupeCues(std::vector<ChapterSpeechCue> cues, double spacing) {
    std::stable_sort(cues.begin(), cues.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    std::vector<ChapterSpeechCue> kept;
    for (const auto& cue : cues) {
        if (kept.empty() || cue.timestamp - kept.back().timestamp >= spacing) {
            kept.push_back(cue);
        } else if (cue.kind == ChapterSpeechCue::Kind::numberedStep &&
                   kept.back().kind != ChapterSpeechCue::Kind::numberedStep) {
            kept.back() = cue;
        }
    }
    return kept;
}

std::vector<ChapterSpeechCue> regexSpeechCues(const core::TranscriptSegments& segments) {
    static const QRegularExpression re(
        QStringLiteral("\\b((?:step|part|chapter|tip|section)\\s+"
                       "(?:one|two|three|four|five|six|seven|eight|nine|ten|\\d{1,2})"
                       "|moving on(?:\\s+to)?|next up|next we(?:'re| are)|now let(?:'s| us)"
                       "|in conclusion|to wrap up)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) return {};
    std::vector<ChapterSpeechCue> cues;
    for (const auto& s : segments) {
        auto it = re.globalMatch(s.text);
        const int length = s.text.size() < 2 ? 1 : int(s.text.size());
        while (it.hasNext()) {
            const auto m = it.next();
            const QString marker = m.captured(0).toLower();
            const QString rest = s.text.mid(m.capturedEnd()).trimmed().left(kRegexSeedWindow);
            const double time = s.startTime + double(m.capturedStart()) / length *
                                                  std::max(s.endTime - s.startTime, 0.1);
            const bool numbered =
                marker.contains(QLatin1String("step")) || marker.contains(QLatin1String("part")) ||
                marker.contains(QLatin1String("chapter")) || marker.contains(QLatin1String("tip"));
            cues.push_back(makeCue(time, marker, titleSeed(rest, capitalizeWords(marker)),
                                   numbered ? ChapterSpeechCue::Kind::numberedStep
                                            : ChapterSpeechCue::Kind::discourse));
        }
    }
    return dedupeCues(std::move(cues), kCueSpacing);
}

std::vector<ChapterSpeechCue> speechCues(const core::TranscriptSegments& segments) {
    const auto words = transcriptWords(segments);
    if (words.empty()) return regexSpeechCues(segments);
    QStringList normalized;
    for (const auto& w : words) normalized << normalizeWord(w.word);

    std::vector<ChapterSpeechCue> cues;
    int i = 0;
    const int count = int(words.size());
    while (i < count) {
        const QString& word = normalized[i];
        const double start = words[std::size_t(i)].start;
        if (sectionLabels().contains(word) && i + 1 < count) {
            if (const auto digits = spokenNumber(normalized[i + 1])) {
                const QString marker = word + QLatin1Char(' ') + *digits;
                cues.push_back(makeCue(start, marker,
                                       seedAfterWord(words, i + 2, capitalizeWords(marker)),
                                       ChapterSpeechCue::Kind::numberedStep));
                i += 2;
                continue;
            }
        }
        if (const auto marker = ordinalMarker(word); marker && startsSentence(i, words)) {
            cues.push_back(makeCue(start, *marker,
                                   seedAfterWord(words, i + 1, capitalizeWords(*marker)),
                                   ChapterSpeechCue::Kind::numberedStep));
            i += 1;
            continue;
        }
        if (const auto phrase = discoursePhrase(normalized, i)) {
            const auto& [length, marker] = *phrase;
            cues.push_back(makeCue(start, marker, seedAfterWord(words, i + length, marker),
                                   ChapterSpeechCue::Kind::discourse));
            i += length;
            continue;
        }
        ++i;
    }
    return dedupeCues(std::move(cues), kCueSpacing);
}

std::vector<ChapterSpeechCue> topicShiftCues(const core::TranscriptSegments& segments,
                                             double duration) {
    namespace seg = analysis::SemanticSegmentation;
    const analysis::SegmentationChoices choices = pipeline::RunSettings::stored().segmentation();
    if (!seg::isSpeechRich(segments, choices)) return {};
    const auto words = transcriptWords(segments);
    int target = int(std::round(duration / kSecondsPerTopic));
    if (target < 4) target = kFewestTopics;
    target = std::min(target, kMostTopics);
    if (segments.empty()) return {};

    const auto sentences = words.size() <= 5
                               ? seg::makeSentenceSpans(segments)
                               : transcription::WordTimingHelpers::splitIntoSentences(words);
    if (sentences.empty()) return {};
    std::vector<analysis::SpanGroup> groups;
    for (auto& group : seg::groupSpansByCohesion(sentences, choices)) {
        if (!group.empty() && group.back().endTime - group.front().startTime > kLongestSegment) {
            for (auto& chunk : seg::splitSpansByDuration(group, kLongestSegment))
                groups.push_back(std::move(chunk));
        } else {
            groups.push_back(std::move(group));
        }
    }
    std::vector<analysis::SemanticSegment> segmentsFound;
    for (const auto& g : seg::packGroupsIntoSegments(groups, kShortestSegment))
        segmentsFound.push_back(seg::makeSemanticSegment(g, kLongestSegment, kShortestSegment));
    std::stable_sort(segmentsFound.begin(), segmentsFound.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    std::vector<analysis::SemanticSegment> usable;
    for (const auto& s : segmentsFound)
        if (!s.isUnusable && s.endTime - s.startTime >= kShortestUsableSegment) usable.push_back(s);
    if (usable.empty()) return {};

    const std::size_t stride =
        int(usable.size()) < target ? 1 : std::max<std::size_t>(1, usable.size() / target);
    std::vector<ChapterSpeechCue> cues;
    for (std::size_t i = 0; i < usable.size() && int(cues.size()) < kMostTopics; i += stride) {
        const auto& s = usable[i];
        if (s.startTime < kEarliestTopic) continue;
        const QString fallback =
            capitalizeWords(QStringList(s.themeKeywords.mid(0, 3)).join(QLatin1Char(' ')));
        QString seed = titleSeed(s.fullText, fallback);
        if (seed.isEmpty()) seed = QStringLiteral("Section %1").arg(cues.size() + 2);
        cues.push_back(
            makeCue(s.startTime, QStringLiteral("topic"), seed, ChapterSpeechCue::Kind::semantic));
    }
    return cues;
}

}  // namespace vantorel::chapters::ChapterGenerationService
