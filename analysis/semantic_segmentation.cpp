/*
 * Turns transcript segments into topic segments. Text pieces become sentence spans, spans are
 * grouped by similarity or by pauses, groups that are too long are split and groups that are too
 * short are packed together, and each group ends as a SemanticSegment with keywords, cohesion and
 * pause figures. The steps are free functions without shared state, and the caller runs them in
 * turn. The embedding is an optional pointer: with null, grouping uses pauses, packing compares
 * durations and cohesion is a fixed value.
 */
#include "analysis/semantic_segmentation.h"

#include "platform/word_tagger.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vantorel::analysis::SemanticSegmentation {

namespace {

// 1.5 × 1.2 in 64-bit arithmetic: the float just below 1.8.
const double kCohesionGap = 1.5 * 1.2;
// Used when there is no embedding. It is shorter than the cohesion gap because the pause is then
// the only sign of a new topic.
constexpr double kPauseGap = 1.5;

// A pair without a known distance counts as fully unlike, which splits the group, since the
// threshold is at least 0.25. Distances above 1 are also held at 0.
double similarity(const SentenceEmbedding& embedding, const QString& a, const QString& b) {
    const auto d = embedding.distance(a, b);
    if (!d) return 0.0;
    return std::max(0.0, 1.0 - *d);
}

}  // namespace

// Null selects the routes that work without an embedding, so callers can pass this result on
// directly.
const SentenceEmbedding* platformEmbedding() {
    return nullptr;
}

// Measured from the first start to the last end, so pauses between spans count. Spans must be in
// time order.
double groupDuration(const SpanGroup& group) {
    return group.empty() ? 0.0 : group.back().endTime - group.front().startTime;
}

QString groupText(const SpanGroup& group) {
    QStringList texts;
    for (const auto& span : group) texts << span.text;
    return texts.join(QLatin1Char(' '));
}

// Zero and negative values mean "not set" and give 30; other values are held to 10–200, so 5 gives
// 10.
int speechRichnessWordThreshold(const SegmentationChoices& choices) {
    const int value = choices.speechRichnessWordThreshold;
    return value <= 0 ? 30 : std::clamp(value, 10, 200);
}

double cohesionThreshold(const SegmentationChoices& choices) {
    const double value = choices.cohesionThreshold;
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // at 0.25.
    if (!(value > 0.25)) return 0.25;
    return value > 0.75 ? 0.75 : value;
}

// Whole seconds held to 30–120; unset or negative values fall to 30 as well.
double settingsMaximumDuration(const SegmentationChoices& choices) {
    const int value = choices.maximumDuration;
    return value < 31 ? 30.0 : double(std::min(value, 120));
}

// Held to 10–30 s, so the minimum cannot exceed the smallest maximum of 30.
double settingsMinimumDuration(const SegmentationChoices& choices) {
    const int value = choices.minimumDuration;
    return value < 11 ? 10.0 : double(std::min(value, 30));
}

// Counts pieces of three or more characters between spaces. Punctuation is part of a piece, so
// "is," counts and "is" does not.
bool isSpeechRich(const core::TranscriptSegments& segments, const SegmentationChoices& choices) {
    int count = 0;
    for (const auto& segment : segments) {
        for (const QString& piece : segment.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (piece.toLower().size() >= 3) ++count;
        }
    }
    return count >= speechRichnessWordThreshold(choices);
}

// Text under four characters after trimming is dropped: "Yes" goes, "Yes." stays. The final mark
// decides whether splitSpansByDuration may cut after this span.
std::vector<SentenceSpan> makeSentenceSpans(const core::TranscriptSegments& segments) {
    std::vector<SentenceSpan> spans;
    for (const auto& segment : segments) {
        const QString text = segment.text.trimmed();
        if (text.size() < 4) continue;
        const bool complete = text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?')) ||
                              text.endsWith(QLatin1Char('!'));
        spans.push_back({text, segment.startTime, segment.endTime, complete});
    }
    return spans;
}

// A gap of exactly 1.5 s already closes the group. The last span closes its group in any case, so
// no span is lost.
std::vector<SpanGroup> groupSpansByPause(const std::vector<SentenceSpan>& spans) {
    std::vector<SpanGroup> groups;
    SpanGroup current;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        current.push_back(spans[i]);
        const bool last = i + 1 == spans.size();
        if (last || spans[i + 1].startTime - spans[i].endTime >= kPauseGap) {
            groups.push_back(std::move(current));
            current.clear();
        }
    }
    return groups;
}

// Each span is compared only with the one before it, so a topic may drift slowly within one group.
// Either low similarity or a long gap is enough to start a new group.
std::vector<SpanGroup> groupSpansByCohesion(const std::vector<SentenceSpan>& spans,
                                            const SegmentationChoices& choices,
                                            const SentenceEmbedding* embedding) {
    if (spans.empty()) return {};
    if (!embedding) return groupSpansByPause(spans);
    const double threshold = cohesionThreshold(choices);
    std::vector<SpanGroup> groups;
    SpanGroup current{spans.front()};
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const double sim = similarity(*embedding, spans[i - 1].text, spans[i].text);
        const double gap = spans[i].startTime - spans[i - 1].endTime;
        if (sim < threshold || gap >= kCohesionGap) {
            groups.push_back(std::move(current));
            current = {spans[i]};
        } else {
            current.push_back(spans[i]);
        }
    }
    groups.push_back(std::move(current));
    return groups;
}

// Cuts after the complete sentence that ends nearest to start + maximum, then repeats on the rest.
// With a maximum of 30 and sentences ending at 25 and 38 s, the distances are 5 and 8, so the cut
// falls at 25.
std::vector<SpanGroup> splitSpansByDuration(const SpanGroup& group, double maximumDuration) {
    if (group.empty()) return {};
    if (group.size() == 1 || groupDuration(group) <= maximumDuration) return {group};
    const double target = group.front().startTime + maximumDuration;
    std::optional<std::size_t> best;
    double bestDifference = 0.0;
    // The last span is left out as a cut point. The tail is therefore never empty, and it is
    // shorter than the group, which ends the recursion.
    for (std::size_t i = 0; i + 1 < group.size(); ++i) {
        if (!group[i].endsOnCompleteSentence) continue;
        const double difference = std::abs(group[i].endTime - target);
        if (!best || difference < bestDifference) {
            best = i;
            bestDifference = difference;
        }
    }
    // The cut may lie before or after the target, but by less than 40 % of the maximum: under 12 s
    // for 30. Otherwise the group stays whole and overlong, and makeSemanticSegment marks it with
    // isLong.
    if (!best || !(bestDifference < 0.4 * maximumDuration)) return {group};
    SpanGroup head(group.begin(), group.begin() + std::ptrdiff_t(*best + 1));
    SpanGroup tail(group.begin() + std::ptrdiff_t(*best + 1), group.end());
    std::vector<SpanGroup> pieces{std::move(head)};
    if (groupDuration(tail) <= maximumDuration) {
        pieces.push_back(std::move(tail));
    } else {
        for (auto& piece : splitSpansByDuration(tail, maximumDuration))
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Joins groups below the minimum to a neighbour. With a minimum of 10 and durations 4, 12 and 3,
// the 4 joins the 12, and the 3, being last, joins that result. Input groups must be in time
// order, because joining simply appends spans.
std::vector<SpanGroup> packGroupsIntoSegments(const std::vector<SpanGroup>& groups,
                                              double minimumDuration,
                                              const SentenceEmbedding* embedding) {
    if (groups.empty()) return {};
    std::vector<SpanGroup> input = groups;
    // Two short groups joined can still be too short, so the result is gone over again, at most
    // three times. Short groups can remain after that.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<SpanGroup> output;
        bool merged = false;
        for (std::size_t i = 0; i < input.size(); ++i) {
            SpanGroup group = input[i];
            if (group.empty()) continue;
            if (groupDuration(group) >= minimumDuration) {
                output.push_back(std::move(group));
                continue;
            }
            const bool last = i + 1 == input.size();
            if (last) {
                if (!output.empty()) {
                    output.back().insert(output.back().end(), group.begin(), group.end());
                    merged = true;
                } else {
                    output.push_back(std::move(group));
                }
                continue;
            }
            const SpanGroup& next = input[i + 1];
            bool intoNext = false;
            // Nothing has been output yet, so the next group is the only neighbour.
            if (output.empty()) {
                intoNext = true;
            } else if (embedding) {
                const SpanGroup& previous = output.back();
                const QString text = groupText(group);
                const double toPrevious =
                    embedding->distance(text, groupText(previous)).value_or(1.0);
                const double toNext = embedding->distance(text, groupText(next)).value_or(1.0);
                // When both neighbours are about equally close in meaning, the nearer one in time
                // wins. If the gaps differ by no more than 0.1 s, the group goes to the previous
                // one.
                if (std::abs(toPrevious - toNext) < 0.05) {
                    const double gapPrevious = group.front().startTime - previous.back().endTime;
                    const double gapNext =
                        next.empty() ? 0.0 : next.front().startTime - group.back().endTime;
                    intoNext = std::abs(gapPrevious - gapNext) > 0.1 && gapNext < gapPrevious;
                } else {
                    intoNext = toNext < toPrevious;
                }
            } else {
                // Without an embedding the shorter neighbour takes the group, which keeps lengths
                // even; a tie goes to the previous one.
                intoNext = groupDuration(next) < groupDuration(output.back());
            }
            if (intoNext) {
                group.insert(group.end(), next.begin(), next.end());
                output.push_back(std::move(group));
                // The next group is already part of this one, so skipping it keeps its spans from
                // appearing twice.
                ++i;
            } else {
                output.back().insert(output.back().end(), group.begin(), group.end());
            }
            merged = true;
        }
        input = std::move(output);
        if (!merged) break;
    }
    return input;
}

// Counts nouns and verbs of four or more letters in lower case and returns up to eight, most
// frequent first. The stop words are themselves lower case, so the lookup has to follow toLower.
QStringList extractThemeKeywords(const QString& text) {
    static const QSet<QString> stopWords{
        QStringLiteral("have"), QStringLiteral("been"), QStringLiteral("this"),
        QStringLiteral("that"), QStringLiteral("with"), QStringLiteral("from"),
        QStringLiteral("will"), QStringLiteral("just"), QStringLiteral("like"),
        QStringLiteral("what"), QStringLiteral("when"), QStringLiteral("they"),
        QStringLiteral("them"), QStringLiteral("then"), QStringLiteral("also"),
        QStringLiteral("very"), QStringLiteral("know"), QStringLiteral("said"),
        QStringLiteral("make"), QStringLiteral("made"), QStringLiteral("does"),
        QStringLiteral("done"), QStringLiteral("were")};
    QStringList order;
    QHash<QString, int> counts;
    for (const auto& token : platform::WordTagger::tag(text)) {
        if (token.lexicalClass != platform::LexicalClass::Noun &&
            token.lexicalClass != platform::LexicalClass::Verb) {
            continue;
        }
        const QString word = token.text.toLower();
        if (word.size() < 4 || stopWords.contains(word)) continue;
        // The hash has no order of its own, so this list records the first appearance of each
        // word.
        if (!counts.contains(word)) order << word;
        ++counts[word];
    }
    // Equal counts keep the order of first appearance.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        return counts.value(a) > counts.value(b);
    });
    return order.mid(0, 8);
}

// 0.7 is a fixed stand-by where nothing can be compared: one span, none, or no embedding.
// Otherwise it is the mean similarity of neighbouring spans, n − 1 pairs for n spans.
double cohesionScore(const SpanGroup& group, const SentenceEmbedding* embedding) {
    if (group.size() <= 1 || !embedding) return 0.7;
    double sum = 0.0;
    for (std::size_t i = 1; i < group.size(); ++i)
        sum += similarity(*embedding, group[i - 1].text, group[i].text);
    return sum / double(group.size() - 1);
}

PauseProfile makePauseProfile(const SpanGroup& group) {
    PauseProfile profile;
    if (group.size() < 2) return profile;
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 1; i < group.size(); ++i) {
        const double gap = group[i].startTime - group[i - 1].endTime;
        // Touching or overlapping spans are no pause and stay out of the average: gaps of 1, −0.5
        // and 2 s give an average of 1.5 and a maximum of 2.
        if (gap <= 0.0) continue;
        profile.maxPause = std::max(profile.maxPause, gap);
        sum += gap;
        ++count;
    }
    profile.avgPause = count > 0 ? sum / count : 0.0;
    // Taken from the sentence mark of the last span, not from a measured gap. Groups of fewer than
    // two spans return earlier and keep the default.
    profile.endsWithPause = group.back().endsOnCompleteSentence;
    return profile;
}

// Both limits are strict: a duration equal to the maximum is not long, and one equal to the
// minimum is usable. An empty group returns a default segment before front() and back() are
// called.
SemanticSegment makeSemanticSegment(const SpanGroup& group, double maximumDuration,
                                    double minimumDuration, const SentenceEmbedding* embedding) {
    SemanticSegment segment;
    if (group.empty()) return segment;
    segment.startTime = group.front().startTime;
    segment.endTime = group.back().endTime;
    segment.sentences = group;
    segment.fullText = groupText(group).trimmed();
    segment.themeKeywords = extractThemeKeywords(segment.fullText);
    segment.semanticCohesionScore = cohesionScore(group, embedding);
    segment.pauseProfile = makePauseProfile(group);
    const double duration = segment.endTime - segment.startTime;
    segment.isLong = duration > maximumDuration;
    segment.isUnusable = duration < minimumDuration;
    return segment;
}

// Passes the limits after they have been held to their ranges and leaves the embedding to its
// default argument.
SemanticSegment makeSemanticSegmentWithSettings(const SpanGroup& group,
                                                const SegmentationChoices& choices) {
    return makeSemanticSegment(group, settingsMaximumDuration(choices),
                               settingsMinimumDuration(choices));
}

}  // namespace vantorel::analysis::SemanticSegmentation
