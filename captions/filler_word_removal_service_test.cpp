#include "captions/filler_word_removal_service.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::captions;
namespace F = vantorel::captions::FillerWordRemovalService;

namespace {

// Words spoken back to back, 0.3 s each, no pauses.
F::Words spoken(const QStringList& texts, double start = 0.0) {
    F::Words words;
    for (int i = 0; i < texts.size(); ++i)
        words.push_back(core::WordTiming::make(texts[i], start + i * 0.3, start + (i + 1) * 0.3));
    return words;
}

CaptionLine lineOf(const QStringList& texts, double start = 0.0) {
    auto words = spoken(texts, start);
    return CaptionLine::make(texts.join(u' '), words.front().start, words.back().end, words);
}

QStringList wordsOf(const CaptionLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        for (const auto& w : l.wordTimings) out << w.word;
    return out;
}

void expectRanges(const std::vector<F::TimeRange>& actual,
                  const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(actual[i].end, expected[i].second, 1e-9) << i;
    }
}

}  // namespace

TEST(FillerWordRemoval, SixWordLineWithBothLexicons) {
    const auto line = lineOf({"Um,", "you", "know,", "it's", "like...", "fine"});
    for (bool editor : {false, true}) {
        const auto result = F::removeFillerWords({line}, editor);
        // "like..." follows "it's" with no pause or mark: it is part of the
        // sentence here, so only "Um" and "you know" go.
        EXPECT_EQ(result.removedCount, 3);
        ASSERT_EQ(result.lines.size(), 1U);
        EXPECT_EQ(result.lines[0].id, line.id);
        EXPECT_FALSE(result.lines[0].firstLineWordCount);
    }
    // Set off by a comma on both sides, "like" is a filler too.
    const auto setOff = lineOf({"Um,", "you", "know,", "it's,", "like...", "fine"});
    EXPECT_EQ(F::removeFillerWords({setOff}, true).removedCount, 4);
}

TEST(FillerWordRemoval, ContentWordsStayUnlessSetOff) {
    struct Case {
        QStringList words;
        QStringList kept;  // with the editor lexicon
    };
    const Case cases[] = {
        {{"I", "like", "it"}, {"I", "like", "it"}},
        {{"the", "right", "way"}, {"the", "right", "way"}},
        {{"I", "bought", "things", "today"}, {"I", "bought", "things", "today"}},
        {{"that's", "fine,", "right?"}, {"that's", "fine,"}},
        {{"I", "was,", "like,", "shocked"}, {"I", "was,", "shocked"}},
        {{"So,", "we", "start"}, {"we", "start"}},
        {{"I", "think", "so", "too"}, {"I", "think", "so", "too"}},
        {{"uh", "we", "um", "start"}, {"we", "start"}},
        {{"do", "you", "know", "him"}, {"do", "you", "know", "him"}},
        {{"what", "kind", "of", "car"}, {"what", "kind", "of", "car"}},
        {{"it's,", "sort", "of,", "done"}, {"it's,", "done"}},
        {{"a", "sort", "b"}, {"a", "sort", "b"}},
    };
    for (const auto& c : cases) {
        const auto result = F::removeFillerWordsEditorLexicon({lineOf(c.words)});
        EXPECT_EQ(wordsOf(result.lines).join(u' ').toLower().remove(u'.'),
                  c.kept.join(u' ').toLower().remove(u'.'))
            << c.words.join(u' ').toStdString();
    }
}

// The recogniser's words: lower case, no punctuation, with its own timings.
// Only a pause sets a word off from its sentence there.
TEST(FillerWordRemoval, RecogniserWordsAreSetOffByPausesOnly) {
    struct Timed {
        const char* word;
        double start, end;
    };
    struct Case {
        const char* name;
        std::vector<Timed> words;
        QStringList kept;
    };
    const Case cases[] = {
        {"verb in a sentence",
         {{"i", 0.0, 0.2}, {"like", 0.2, 0.5}, {"it", 0.5, 0.7}},
         {"i", "like", "it"}},
        {"filler between pauses",
         {{"i", 0.0, 0.2}, {"was", 0.2, 0.5}, {"like", 0.9, 1.2}, {"shocked", 1.6, 2.1}},
         {"i", "was", "shocked"}},
        {"question",
         {{"do", 0.0, 0.2}, {"you", 0.2, 0.4}, {"know", 0.4, 0.7}, {"him", 0.7, 0.9}},
         {"do", "you", "know", "him"}},
        {"phrase between pauses",
         {{"it", 0.0, 0.2},
          {"was", 0.2, 0.4},
          {"you", 0.8, 1.0},
          {"know", 1.0, 1.3},
          {"fine", 1.7, 2.0}},
         {"it", "was", "fine"}},
        {"disfluency anywhere",
         {{"we", 0.0, 0.2}, {"um", 0.2, 0.4}, {"start", 0.4, 0.8}, {"uh", 0.8, 1.0}},
         {"we", "start"}},
        {"noun in a sentence",
         {{"we", 0.0, 0.2}, {"bought", 0.2, 0.5}, {"things", 0.5, 0.9}, {"today", 0.9, 1.3}},
         {"we", "bought", "things", "today"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        F::Words words;
        QStringList texts;
        for (const auto& w : c.words) {
            words.push_back(core::WordTiming::make(w.word, w.start, w.end));
            texts << w.word;
        }
        const auto line =
            CaptionLine::make(texts.join(u' '), words.front().start, words.back().end, words);
        EXPECT_EQ(wordsOf(F::removeFillerWordsEditorLexicon({line}).lines), c.kept);
    }
}

TEST(FillerWordRemoval, EditorOnlyWordsAndPauses) {
    // "so", "just", "really" set off by pauses: editor lexicon only.
    F::Words words{core::WordTiming::make("we", 0.0, 0.3), core::WordTiming::make("so", 0.8, 1.0),
                   core::WordTiming::make("go", 1.5, 1.8)};
    const auto line = CaptionLine::make("we so go", 0, 1.8, words);
    EXPECT_EQ(F::removeFillerWords({line}).removedCount, 0);
    EXPECT_EQ(F::removeFillerWordsEditorLexicon({line}).removedCount, 1);
}

TEST(FillerWordRemoval, LinesWithoutWordsOrOnlyFillersAreDropped) {
    const auto result =
        F::removeFillerWords({CaptionLine::make("text only", 0, 1), lineOf({"um", "uh"}, 2.0),
                              lineOf({"hello", "there"}, 4.0)});
    ASSERT_EQ(result.lines.size(), 1U);
    EXPECT_EQ(result.removedCount, 2);
}

TEST(FillerWordRemoval, FillerCutRanges) {
    struct Case {
        double s, e, start, end;
    };
    for (const Case c : {Case{0.02, 0.20, 0.0, 0.24}, Case{5.00, 5.01, 4.96, 5.05},
                         Case{0.00, 0.01, 0.0, 0.08}, Case{9.99, 10.0, 9.95, 10.0}}) {
        const F::Words words{core::WordTiming::make("um", c.s, c.e)};
        expectRanges(F::fillerRanges(words, 0, 10, F::editorFillerWords()), {{c.start, c.end}});
    }
    EXPECT_TRUE(F::fillerRanges({}, 0, 10, F::editorFillerWords()).empty());
    EXPECT_TRUE(F::fillerRanges(spoken({"um"}), 5, 5, F::editorFillerWords()).empty());
}

TEST(FillerWordRemoval, PauseRangesAndMerging) {
    const auto pair = [](double end, double next) {
        return F::Words{core::WordTiming::make("a", 0.5, end),
                        core::WordTiming::make("b", next, next + 0.3)};
    };
    expectRanges(F::pauseRanges(pair(1.0, 1.25), 10, 0.18, 0.06), {{1.04, 1.19}});
    EXPECT_TRUE(F::pauseRanges(pair(1.0, 1.125), 10, 0.18, 0.06).empty());
    EXPECT_TRUE(F::pauseRanges(pair(1.0, 1.18), 10, 0.18, 0.06).empty());
    expectRanges(F::mergeRanges({{1.55, 2.0}, {1.0, 1.5}}), {{1.0, 2.0}});
    expectRanges(F::mergeRanges({{1.0, 1.5}, {1.57, 2.0}}), {{1.0, 1.5}, {1.57, 2.0}});
}

TEST(FillerWordRemoval, KeepSegments) {
    expectRanges(F::keepSegmentsOutsideCuts({{0.03, 1.0}}, 0, 5), {{1.0, 5.0}});
    expectRanges(F::keepSegmentsOutsideCuts({{0.005, 1.0}}, 0, 5), {{1.0, 5.0}});
    expectRanges(F::keepSegmentsOutsideCuts({{2.0, 3.0}}, 1, 5), {{0.0, 1.0}, {2.0, 4.0}});
    EXPECT_TRUE(F::keepSegmentsOutsideCuts({{0, 5}}, 0, 5).empty());
    EXPECT_TRUE(F::keepSegmentsOutsideCuts({}, 3, 3).empty());
}

TEST(FillerWordRemoval, PlanCuts) {
    // No filler, no pause, no extra cuts: no plan.
    EXPECT_FALSE(F::planCuts(spoken({"hello", "there", "friend"}), {}, 0.9));
    EXPECT_FALSE(F::planCuts({}, {}, 5));
    EXPECT_FALSE(F::planCuts(spoken({"hello"}), {}, 0));
    // Cuts covering the whole clip: no plan.
    EXPECT_FALSE(F::planCuts(spoken({"hello"}), {{0, 5}}, 5));

    F::Words words{core::WordTiming::make("Um,", 0.5, 0.7), core::WordTiming::make("we", 0.7, 1.0),
                   core::WordTiming::make("start", 1.0, 1.4),
                   core::WordTiming::make("now", 2.0, 2.3)};
    const auto plan = F::planCuts(words, {{3.0, 3.5}}, 4.0);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->usesEditorLexicon);
    EXPECT_EQ(plan->removedCount, 3);  // filler, pause, extra cut
    expectRanges(plan->keepSegments, {{0.0, 0.46}, {0.74, 1.44}, {1.94, 3.0}, {3.5, 4.0}});
    EXPECT_LT(F::keptDuration(plan->keepSegments), 4.0);
    // The content word "right" in a sentence is not cut.
    EXPECT_FALSE(F::planCuts(spoken({"the", "right", "way"}), {}, 0.9));
}

TEST(FillerWordRemoval, PlanJsonRoundTrip) {
    F::FillerCutPlan plan;
    plan.keepSegments = {{0, 1}, {1.5, 2.25}, {3, 4}};
    plan.removedCount = 5;
    plan.usesEditorLexicon = true;
    const auto decoded = F::decodePlan(plan.toJsonText());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, plan);
    EXPECT_FALSE(F::decodePlan(QString(R"({"keepSegments":[],"removedCount":1})")));
    EXPECT_FALSE(F::decodePlan(QString("not json")));
    EXPECT_FALSE(F::decodePlan(std::nullopt));
}

TEST(CutPlanTimeMapping, ExampleSegmentsBothOrders) {
    for (const std::vector<F::TimeRange>& keeps :
         {std::vector<F::TimeRange>{{0, 2}, {3, 5}}, std::vector<F::TimeRange>{{3, 5}, {0, 2}}}) {
        EXPECT_DOUBLE_EQ(F::keptDuration(keeps), 4.0);
        EXPECT_DOUBLE_EQ(F::maxKeptEnd(keeps, 10), 15.0);
        const std::pair<double, double> toCut[] = {
            {11, 1}, {12.5, 2}, {13.5, 2.5}, {16, 4}, {9, 0}};
        for (const auto& [source, cut] : toCut)
            EXPECT_DOUBLE_EQ(F::cutTimelineTime(keeps, source, 10), cut) << source;
        const std::pair<double, double> toSource[] = {
            {1, 11}, {2, 12}, {2.5, 13.5}, {4, 15}, {5, 15}};
        for (const auto& [cut, source] : toSource)
            EXPECT_DOUBLE_EQ(F::sourceTime(keeps, cut, 10), source) << cut;

        const auto one = [](double s, double e) {
            return CaptionLine::make("w", s, e, {core::WordTiming::make("w", s, e, true, 3)});
        };
        const auto lines =
            F::remapCaptionLines({one(1.9, 2.3), one(2.8, 3.4), one(1.5, 2.4)}, keeps);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_NEAR(lines[0].wordTimings[0].start, 2.0, 1e-9);
        EXPECT_NEAR(lines[0].wordTimings[0].end, 2.4, 1e-9);
        EXPECT_FALSE(lines[0].wordTimings[0].speakerID);
        EXPECT_NEAR(lines[1].wordTimings[0].start, 1.5, 1e-9);
        EXPECT_NEAR(lines[1].wordTimings[0].end, 2.4, 1e-9);
    }
    EXPECT_DOUBLE_EQ(F::keptDuration({}), 0.0);
    EXPECT_DOUBLE_EQ(F::cutTimelineTime({}, 12, 10), 0.0);
    EXPECT_DOUBLE_EQ(F::sourceTime({}, 2, 10), 10.0);
    EXPECT_DOUBLE_EQ(F::maxKeptEnd({}, 10), 10.0);
    const CaptionLines unchanged{CaptionLine::make("x", 0, 1)};
    EXPECT_EQ(F::remapCaptionLines(unchanged, {}), unchanged);
    EXPECT_TRUE(F::remapCaptionLines(unchanged, {{0, 1}}).empty());
}
