/*
 * Pins the cutting of a transcript into candidate segments, one test for each stage: the speech
 * check and the clamped choices, sentence spans, grouping by pause or meaning, splitting, packing,
 * keywords and the finished segment. Each stage is fed hand-made input instead of the output of
 * the stage before, so a failure points at one function. Calls that pass no embedding use the
 * platform default, which is none, and so check the fallback rules. Most inputs sit exactly on a
 * limit or just beside it.
 */
#include "analysis/semantic_segmentation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantorel::analysis;
namespace Seg = vantorel::analysis::SemanticSegmentation;

namespace {

// `complete` is set by the caller and not read from the text, so a span can count as a complete
// sentence without closing punctuation.
SentenceSpan span(const QString& text, double start, double end, bool complete = true) {
    return {text, start, end, complete};
}

// Distance 0 between texts sharing their first letter, 1 otherwise.
class FirstLetterEmbedding : public SentenceEmbedding {
public:
    // Only the first character counts, so "a one" and "a two" are 0 apart and "a three" and "b
    // four" 1 apart, which makes a change of meaning exact and repeatable.
    std::optional<double> distance(const QString& a, const QString& b) const override {
        return a.left(1) == b.left(1) ? 0.0 : 1.0;
    }
};

// Puts all words into one segment of 10 s, so results that differ between calls come from the
// words alone.
vantorel::core::TranscriptSegments words(int count, const QString& word = QStringLiteral("word")) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << word;
    return {vantorel::core::TranscriptSegment::make(0, 10, list.join(' '))};
}

}  // namespace

TEST(SemanticSegmentation, SpeechRichnessThresholds) {
    const SegmentationChoices unset;
    EXPECT_FALSE(Seg::isSpeechRich({}, unset));
    EXPECT_TRUE(Seg::isSpeechRich(words(30), unset));
    EXPECT_FALSE(Seg::isSpeechRich(words(29), unset));
    EXPECT_TRUE(Seg::isSpeechRich(words(30, QStringLiteral("cat")), unset));
    // A hundred two-letter words fall short where thirty three-letter ones pass: very short words
    // do not count towards the threshold.
    EXPECT_FALSE(Seg::isSpeechRich(words(100, QStringLiteral("ok")), unset));
    // The stored 5 is raised to 10, so ten words are enough here, while the same ten fail against
    // the built-in 30.
    const SegmentationChoices five{.speechRichnessWordThreshold = 5};
    EXPECT_EQ(Seg::speechRichnessWordThreshold(five), 10);
    EXPECT_TRUE(Seg::isSpeechRich(words(10), five));
    EXPECT_FALSE(Seg::isSpeechRich(words(10), unset));
    EXPECT_EQ(Seg::speechRichnessWordThreshold({.speechRichnessWordThreshold = 500}), 200);
}

TEST(SemanticSegmentation, SettingsClamp) {
    EXPECT_DOUBLE_EQ(Seg::cohesionThreshold({}), 0.25);
    EXPECT_DOUBLE_EQ(Seg::cohesionThreshold({.cohesionThreshold = 0.9}), 0.75);
    EXPECT_DOUBLE_EQ(Seg::cohesionThreshold({.cohesionThreshold = 0.1}), 0.25);
    EXPECT_DOUBLE_EQ(Seg::cohesionThreshold({.cohesionThreshold = 0.6}), 0.6);
    struct Case {
        int stored;
        double maximum;
        double minimum;
    };
    // One stored number feeds both limits, which have different ranges: 30 to 120 for the maximum,
    // 10 to 30 for the minimum. So 45 stays 45 as a maximum but becomes 30 as a minimum, and 20
    // becomes 30 and stays 20.
    for (const Case c : {Case{0, 30, 10}, Case{10, 30, 10}, Case{45, 45, 30}, Case{500, 120, 30},
                         Case{20, 30, 20}}) {
        const SegmentationChoices choices{.maximumDuration = c.stored, .minimumDuration = c.stored};
        EXPECT_DOUBLE_EQ(Seg::settingsMaximumDuration(choices), c.maximum) << c.stored;
        EXPECT_DOUBLE_EQ(Seg::settingsMinimumDuration(choices), c.minimum) << c.stored;
    }
}

TEST(SemanticSegmentation, SentenceSpansFromSegments) {
    // "Hi." yields no span, while "Wow!" does, with its outer spaces trimmed. The unfinished "and
    // then" at the end is kept and marked incomplete, so trailing speech is not lost.
    const auto spans =
        Seg::makeSentenceSpans({vantorel::core::TranscriptSegment::make(0, 1, "  Hi. "),
                                vantorel::core::TranscriptSegment::make(1, 2, " Wow! "),
                                vantorel::core::TranscriptSegment::make(2, 3, "and then")});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, QStringLiteral("Wow!"));
    EXPECT_TRUE(spans[0].endsOnCompleteSentence);
    EXPECT_FALSE(spans[1].endsOnCompleteSentence);
}

TEST(SemanticSegmentation, GroupingByPauseAndCohesion) {
    // Without an embedding: pauses of 1.5 s split, 1.49 s does not.
    const std::vector<SentenceSpan> spans{span("a one", 0, 1), span("a two", 2.5, 3),
                                          span("a three", 4.49, 5)};
    EXPECT_EQ(Seg::groupSpansByCohesion(spans, {}).size(), 2u);
    EXPECT_TRUE(Seg::groupSpansByCohesion({}, {}).empty());

    const FirstLetterEmbedding embedding;
    // An embedding also lengthens the pause that splits, from 1.5 s to 1.8 s. The gaps here are
    // 1.79, 1.8 and 0 s, and the last split comes from the letter alone, giving groups of 2, 1 and
    // 1 spans.
    const std::vector<SpanGroup> byMeaning =
        Seg::groupSpansByCohesion({span("a one", 0, 1), span("a two", 2.79, 3),
                                   span("a three", 4.8, 5), span("b four", 5, 6)},
                                  {}, &embedding);
    // 1.79 s joins, 1.8 s splits, a change of meaning splits.
    ASSERT_EQ(byMeaning.size(), 3u);
    EXPECT_EQ(byMeaning[0].size(), 2u);
}

TEST(SemanticSegmentation, SplitByDuration) {
    // Lasts 30 s, exactly the maximum, and stays whole: only a longer group is split.
    const SpanGroup exact{span("one.", 0, 10), span("two.", 10, 30)};
    EXPECT_EQ(Seg::splitSpansByDuration(exact, 30).size(), 1u);

    const SpanGroup ties{span("one.", 0, 25), span("two.", 25, 35), span("three.", 35, 60)};
    // The second piece runs from 25 to 60, so its 35 s exceed the maximum and it is still not cut
    // again. Callers can't take the limit as guaranteed.
    const auto pieces = Seg::splitSpansByDuration(ties, 30);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 1u);  // 25 and 35 are equally close to 30: the earlier wins

    // The inner sentence ends, at 2 and 50, lie 28 and 20 s from the limit, and the 60 s group
    // comes back whole.
    const SpanGroup far{span("one.", 0, 2), span("two", 2, 50), span("three.", 50, 60)};
    EXPECT_EQ(Seg::splitSpansByDuration(far, 30).size(), 1u);
}

TEST(SemanticSegmentation, PackingMergesShortGroups) {
    const SpanGroup shortFirst{span("a.", 0, 3)};
    const SpanGroup longSecond{span("b.", 3, 20)};
    const SpanGroup shortLast{span("c.", 20, 22)};
    // The 3 s group has no predecessor and joins the one after it; the 2 s group has no successor
    // and joins the one before it.
    auto packed = Seg::packGroupsIntoSegments({shortFirst, longSecond, shortLast}, 10);
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0].size(), 3u);
    // A lone short group has nothing to merge with and is kept, not dropped.
    EXPECT_EQ(Seg::packGroupsIntoSegments({shortFirst}, 10).size(), 1u);
    // Without an embedding the shorter neighbour takes a middle short group.
    const SpanGroup a{span("a.", 0, 20)};
    const SpanGroup middle{span("m.", 20, 22)};
    const SpanGroup b{span("b.", 22, 34)};
    // The neighbours last 20 s and 12 s, so the 2 s group goes to the second.
    packed = Seg::packGroupsIntoSegments({a, middle, b}, 10);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(packed[1].size(), 2u);
}

// Words are counted without regard to case: "Gardens" and "gardens" make 2, as do "water" and
// "Water", so both come before "need" and "helps" with 1 each.
TEST(SemanticSegmentation, KeywordsAreNounsAndVerbs) {
    const auto keywords = Seg::extractThemeKeywords(
        "The baker bakes bread. The baker sells bread been were cat on the market.");
    ASSERT_FALSE(keywords.isEmpty());
    EXPECT_TRUE(keywords.contains("baker"));
    EXPECT_TRUE(keywords.contains("bread"));
    EXPECT_FALSE(keywords.contains("been"));
    EXPECT_FALSE(keywords.contains("were"));
    EXPECT_FALSE(keywords.contains("cat"));
    EXPECT_FALSE(keywords.contains("the"));
    EXPECT_LE(keywords.size(), 8);
    EXPECT_TRUE(Seg::extractThemeKeywords("and or but, quickly!").isEmpty());
    // Equal counts keep the order in which the words first appear.
    EXPECT_EQ(Seg::extractThemeKeywords("Gardens need water. Water helps gardens."),
              (QStringList{"gardens", "water", "need", "helps"}));
}

TEST(SemanticSegmentation, SegmentsAndPauses) {
    const SpanGroup one{span("Just one sentence.", 0, 5)};
    // One sentence has no neighbour to compare with or pause before, hence the neutral 0.7 and an
    // all-zero profile. Its 5 s are under the minimum of 10, which makes it unusable.
    const auto single = Seg::makeSemanticSegment(one, 30, 10);
    EXPECT_DOUBLE_EQ(single.semanticCohesionScore, 0.7);
    EXPECT_EQ(single.pauseProfile, PauseProfile{});
    EXPECT_TRUE(single.isUnusable);

    const SpanGroup group{span("First part here.", 0, 4), span("Overlapping bit", 3.5, 6, false),
                          span("Then more after a pause.", 8, 10)};
    // The second span starts 0.5 s before the first ends. Such an overlap is left out of the
    // average: counted as a pause of 0 it would give 1.0 instead of 2.0.
    const auto profile = Seg::makePauseProfile(group);
    EXPECT_DOUBLE_EQ(profile.maxPause, 2.0);
    EXPECT_DOUBLE_EQ(profile.avgPause, 2.0);
    EXPECT_TRUE(profile.endsWithPause);
    // The group lasts 10 s, equal to both limits, and neither flag is set: a segment is long only
    // above the maximum and unusable only below the minimum.
    const auto exact = Seg::makeSemanticSegment(group, 10, 10);
    EXPECT_FALSE(exact.isLong);
    EXPECT_FALSE(exact.isUnusable);
    EXPECT_EQ(exact.fullText,
              QStringLiteral("First part here. Overlapping bit Then more after a pause."));
    // An empty group is accepted and scores 0.0, unlike the 0.7 of a single sentence.
    const auto empty = Seg::makeSemanticSegment({}, 30, 10);
    EXPECT_TRUE(empty.sentences.empty());
    EXPECT_DOUBLE_EQ(empty.semanticCohesionScore, 0.0);
}
