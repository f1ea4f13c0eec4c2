/*
 * Pins the rules of clip generation with small hand-made clips, sentences, words and onsets, and
 * compares exact scores, edges and texts. The first tests cover wording and scoring, the middle
 * ones the gates that move or drop clips, and the last runs the whole window road through
 * generateClips. Source segment planning is checked here too. Many of the numbers sit on or just
 * beside a limit, so a changed threshold, rounding or comparison shows up as a failure.
 */
#include "pipeline/clip_generation_service.h"
#include "pipeline/source_segment_planner.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <cmath>

using namespace vantorel;
using namespace vantorel::pipeline;
using CGS = ClipGenerationService;
using core::ClipCategory;

namespace {

Finding finding(Finding::Kind kind, const QString& description = {}) {
    Finding f;
    f.kind = kind;
    f.description = description;
    return f;
}

ClipResult clip(double s, double e, qint64 score = 50) {
    ClipResult r;
    r.startTime = s;
    r.endTime = e;
    r.score = score;
    return r;
}

SentenceSpan span(double s, double e, const QString& text = QStringLiteral("A sentence here.")) {
    return {text, s, e, true};
}

}  // namespace

TEST(ClipTextRulesTest, ReasonCombinesAtMostThreePhrases) {
    // Confidence 0.5 draws no note here, while 0.4 does in the last case. With no base text and no
    // finding, the fixed sentence is the whole reason.
    EXPECT_EQ(CGS::describeBoundaryRepairs({}, {}, 0.3, 0.3, 0.1, 0.5),
              "Selected for complete thought and semantic coherence.");
    // The base loses its own full stop before the parts are joined with semicolons, and one full
    // stop closes the result.
    EXPECT_EQ(CGS::describeBoundaryRepairs(
                  "Great hook.", {finding(Finding::Kind::extendedForPayoff)}, 0.5, 0.9, 0.3, 0.9),
              "Great hook; extended to capture the payoff; vocal energy builds toward the ending.");
    EXPECT_EQ(CGS::describeBoundaryRepairs(
                  {}, {finding(Finding::Kind::missingPayoff, "Ends before the answer")}, 0.8, 0.1,
                  0.0, 0.4),
              "Ends before the answer; opens with high vocal energy; note: transcription "
              "confidence is low here.");
}

TEST(ClipTextRulesTest, CategoryCuesInOrder) {
    using CT = core::ClipRationale::ContentType;
    // The same words give story for speech but insight for asmr, so the content type can overrule
    // a text cue. It also decides alone: "calm water" has no cue, and action makes it emotion.
    // Insight is what remains when neither speaks, as for the empty text. The controversy cue is
    // met with the straight apostrophe, not with the curly one.
    struct Case {
        QString text;
        std::optional<CT> type;
        ClipCategory expected;
    } cases[] = {
        {"Let me tell you what happened when I first tried this", {}, ClipCategory::tutorial},
        {"They don't want you to know", {}, ClipCategory::controversy},
        {QString::fromUtf8("They don\u2019t want you to know"), {}, ClipCategory::insight},
        {"I was there, remember", CT::asmr, ClipCategory::insight},
        {"I was there, remember", CT::speech, ClipCategory::story},
        {"calm water", CT::action, ClipCategory::emotion},
        {"", {}, ClipCategory::insight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGS::classifyCategory(c.text, c.type), c.expected) << c.text.toStdString();
}

TEST(ClipTextRulesTest, HashtagsFromCategoryTextAndLabel) {
    EXPECT_EQ(CGS::suggestHashtags(ClipCategory::insight, ""),
              QStringList({"fyp", "satisfying", "trending"}));
    // The apostrophe is stripped so that the word can be a tag. "Incredible" is longer than
    // "remember" yet left out: the two words added are the first two long ones, not the longest.
    EXPECT_EQ(CGS::suggestHashtags(ClipCategory::story,
                                   "Remember yesterday's incredible performance tonight"),
              QStringList({"fyp", "remember", "storytime", "trending", "yesterdays"}));
    EXPECT_TRUE(CGS::suggestHashtags(ClipCategory::insight, "Remarkable, breakthrough")
                    .contains("breakthrough"));
    const auto label =
        CGS::suggestHashtags(ClipCategory::insight, "", QStringLiteral("Pottery wheel throwing"));
    EXPECT_TRUE(label.contains("pottery") && label.contains("wheel") &&
                !label.contains("throwing"));
    // One- and two-letter words in the label add nothing, which leaves the three tags of the first
    // check.
    EXPECT_EQ(CGS::suggestHashtags(ClipCategory::insight, "", QStringLiteral("a an to")).size(), 3);
}

TEST(HeuristicBuildersTest, WindowScoresAndTitles) {
    // The same window falls from 100 to 13 once its text is empty, so the spoken part carries most
    // of this score. A window with zero scores still gets 1, and titles count from one while the
    // index counts from zero.
    core::ScoredTimeRange w{0.0, 0.5, 1.0, 1.0, {}, {}};
    const auto full = CGS::makeWindowClip(w, QStringLiteral("twenty characters!!!"), 0);
    EXPECT_EQ(full.score, 100);
    EXPECT_EQ(full.title, "Clip 1");
    EXPECT_EQ(CGS::makeWindowClip(w, {}, 0).score, 13);
    core::ScoredTimeRange zero{0.0, 10.0, 0.0, 0.0, {}, {}};
    EXPECT_EQ(CGS::makeWindowClip(zero, {}, 4).score, 1);
    EXPECT_EQ(CGS::describeHeuristicMoment(true, 0.8, 0.5),
              "High Visual Engagement, Notable Audio Moment, Dense Spoken Content. Virality score "
              "based on OpenCV visual saliency + audio energy analysis.");
}

TEST(HeuristicBuildersTest, MomentScoreClampsAndTranscriptOverlapIsStrict) {
    // Virality times 100 is held to 1..100: 1.3 would give 130 and comes out as 100, 0.004 would
    // give 0.4 and comes out as 1.
    core::ScoredMoment m;
    m.segment.startTime = 10;
    m.segment.endTime = 25;
    m.viralityScore = 1.3;
    EXPECT_EQ(CGS::makeMomentClip(m, {}).score, 100);
    EXPECT_EQ(CGS::makeMomentClip(m, {}).title, "Clip 0");
    m.viralityScore = 0.004;
    EXPECT_EQ(CGS::makeMomentClip(m, {}).score, 1);
    // The first segment ends exactly where the range starts, and the strict comparison keeps its
    // words out of the text.
    core::TranscriptSegments t{core::TranscriptSegment::make(5, 10, "Before the range ends here"),
                               core::TranscriptSegment::make(10, 12, "Inside the range we speak")};
    EXPECT_EQ(CGS::transcriptText(t, 10, 20), "Inside the range we speak");
    // The opening clip ends at the source's end or at 45 s, whichever comes first: 30 s stays
    // whole, 100 s is cut.
    const auto opening = CGS::openingSegmentFallback(30, t);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].endTime, 30);
    EXPECT_EQ(opening[0].score, 50);
    EXPECT_EQ(CGS::openingSegmentFallback(100, t)[0].endTime, 45);
}

TEST(SegmentScoringTest, FitnessDeadAirAndConfidence) {
    EXPECT_EQ(CGS::durationFitness(2.0), 0.0);
    EXPECT_EQ(CGS::durationFitness(30.0), 1.0);
    EXPECT_EQ(CGS::durationFitness(90.0), 1.0);
    EXPECT_DOUBLE_EQ(CGS::durationFitness(15.0), 0.7);
    EXPECT_DOUBLE_EQ(CGS::durationFitness(270.0), 0.5);
    const std::vector<SentenceSpan> s{span(1, 4), span(6, 9)};
    // lead-in 1, gap 2, tail 1 over 10 s.
    EXPECT_DOUBLE_EQ(CGS::deadAirRatio(s, 0, 10), 0.4);
    // No sentences means a ratio of 0, not ten seconds of silence.
    EXPECT_EQ(CGS::deadAirRatio({}, 0, 10), 0.0);
    // Confidence comes from the segments under the range. Nothing lies under 20 to 30, which gives
    // 1.0, so missing speech does not read as doubtful speech.
    core::TranscriptSegments t{core::TranscriptSegment::make(0, 10, "x", 0.5F)};
    EXPECT_DOUBLE_EQ(CGS::transcriptConfidence(t, 0, 5), 0.5);
    EXPECT_DOUBLE_EQ(CGS::transcriptConfidence(t, 20, 30), 1.0);
    // Only the confidence differs between the two calls: 0.9 gives two signals, 0.3 adds a third
    // at the end.
    EXPECT_EQ(CGS::buildRationaleSignals({}, 1.0, 0.0, 0.5, 0.5, 0.9).size(), 2u);
    const auto unsure = CGS::buildRationaleSignals({}, 1.0, 0.0, 0.5, 0.5, 0.3);
    ASSERT_EQ(unsure.size(), 3u);
    // The recogniser it names is the one that ran.
    EXPECT_EQ(unsure.back().description,
              QString::fromUtf8(
                  "PocketSphinx was unsure about this speech \u2014 captions may need review"));
}

TEST(SegmentScoringTest, ShortSegmentScoresZero) {
    // The text stays the same in both runs and only the length changes: 2 s scores 0, in line with
    // its duration fitness of 0, and 30 s must score above 0.
    SemanticSegment seg;
    seg.startTime = 0;
    seg.endTime = 2;
    seg.fullText = "Two seconds only.";
    seg.sentences = {span(0, 2)};
    EXPECT_EQ(CGS::scoreSegmentOffline(seg, {}, {}, {}, "no-such-scan").score, 0);
    seg.endTime = 30;
    seg.sentences = {span(0, 30)};
    const auto r = CGS::scoreSegmentOffline(seg, {}, {}, {}, "no-such-scan");
    EXPECT_GT(r.score, 0);
    EXPECT_EQ(r.title, "Detected Clip");
    EXPECT_TRUE(r.rationaleJSON.has_value());
}

TEST(BoundaryGateTest, LandsOnSentencesOrDiscards) {
    const std::vector<SentenceSpan> s{span(0, 5), span(5.5, 10), span(10.5, 12.4), span(13, 20)};
    auto out = CGS::snapToSentenceBoundaries({clip(0, 10)}, s, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].startTime, 0);
    EXPECT_DOUBLE_EQ(out[0].endTime, 10);
    EXPECT_TRUE(CGS::snapToSentenceBoundaries({clip(5, 5)}, s, {}).empty());
    // This clip matches its sentence exactly and is still dropped: landing on a sentence does not
    // excuse a clip that is too short.
    const std::vector<SentenceSpan> tiny{span(0, 2.9)};
    EXPECT_TRUE(CGS::snapToSentenceBoundaries({clip(0, 2.9)}, tiny, {}).empty());
    // With no sentences and just five words the clip must be kept rather than discarded, and its
    // hookEnergy must come through with it.
    ClipResult keep = clip(1, 7);
    keep.hookEnergy = 0.7;
    keep.coherencePenalty = 0.6;
    std::vector<core::WordTiming> five;
    for (int i = 0; i < 5; ++i) five.push_back(core::WordTiming::make("w", i, i + 0.5));
    out = CGS::snapToSentenceBoundaries({keep}, {}, five);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].hookEnergy, 0.7);
}

// A long talk as the recogniser gives it: lower-case words, no punctuation,
// pauses of 1.5 s only at the given times, so one "sentence" runs for minutes.
std::vector<core::WordTiming> unpunctuatedTalk(double seconds, const std::vector<double>& pauses) {
    std::vector<core::WordTiming> words;
    const QStringList vocabulary{"so",   "the",   "garden",  "needs", "water", "and",
                                 "soil", "every", "morning", "we",    "check", "it"};
    double t = 0.0;
    size_t nextPause = 0;
    int i = 0;
    while (t < seconds) {
        // Words last 0.3 s and start 0.45 s apart, so the normal gap is 0.15 s; a pause widens it
        // to 1.65 s.
        words.push_back(core::WordTiming::make(vocabulary[i++ % vocabulary.size()], t, t + 0.3));
        t += 0.45;
        // Only the next pause is compared, so the list must be in ascending order. A pause falls
        // on the first word step at or past its time, so it can sit up to half a second off, which
        // the tolerance of 1.0 in the test absorbs.
        if (nextPause < pauses.size() && t >= pauses[nextPause]) {
            t += 1.5;
            ++nextPause;
        }
    }
    return words;
}

TEST(BoundaryGateTest, NeverMovesAnEdgeBeyondItsReach) {
    const auto words = unpunctuatedTalk(1069.0, {66.0, 100.0, 500.0});
    // The first clip lies between the pauses at 66 and 100 s; the other two are more than a minute
    // away from any pause.
    const std::vector<ClipResult> clips{clip(66.5, 96), clip(300, 330), clip(600, 645)};
    for (const auto& out : {CGS::snapToSentenceBoundaries(clips, {}, words),
                            CGS::snapToContentBoundaries(clips, {}, words, std::nullopt)}) {
        for (const ClipResult& landed : out) {
            // Results are paired with their source by edges less than 13 s apart, slightly more
            // than the allowed reach. The sources start over 200 s apart, so no result can match
            // two of them.
            const auto original = std::find_if(clips.begin(), clips.end(), [&](const auto& c) {
                return std::abs(c.startTime - landed.startTime) < 13 &&
                       std::abs(c.endTime - landed.endTime) < 13;
            });
            ASSERT_NE(original, clips.end()) << landed.startTime << "–" << landed.endTime;
            // The reach is lopsided: an edge may move up to 12.08 s later but only 6.08 s earlier.
            EXPECT_LE(landed.startTime, original->startTime + 12.08);
            EXPECT_GE(landed.startTime, original->startTime - 6.08);
            EXPECT_LE(landed.endTime, original->endTime + 12.08);
            EXPECT_GE(landed.endTime, original->endTime - 6.08);
        }
    }
    // The sentence gate lands the clip whose sentence end is near, and drops
    // the ones whose only sentence end lies minutes away.
    const auto gated = CGS::snapToSentenceBoundaries(clips, {}, words);
    ASSERT_EQ(gated.size(), 1u);
    EXPECT_NEAR(gated[0].endTime, 100.0, 1.0);
    // The content snap keeps the far ones on their own edges instead.
    const auto snapped = CGS::snapToContentBoundaries(clips, {}, words, std::nullopt);
    EXPECT_EQ(snapped.size(), 3u);
}

TEST(ContentSnapTest, RawOnsetAndMinimumLength) {
    auto out = CGS::snapToContentBoundaries({clip(0, 12)}, {}, {}, std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].reason.endsWith(" Fallback raw boundary."));
    // The same 12 s clip is dropped once the chosen minimum is 15.
    EXPECT_TRUE(CGS::snapToContentBoundaries({clip(0, 12)}, {}, {}, std::nullopt,
                                             RunSettings{.semanticMinDuration = 15})
                    .empty());
    EXPECT_EQ(CGS::snapMinimumDuration(RunSettings{}), 10.0);
    EXPECT_EQ(CGS::snapMinimumDuration(RunSettings{.semanticMinDuration = 5}), 10.0);
    EXPECT_EQ(CGS::snapMinimumDuration(RunSettings{.semanticMinDuration = 45}), 30.0);

    AudioFeatures f;
    // The onsets at 9.0, 10.5 and 12.0 act as one cluster: the start goes back to the first of
    // them less 0.2 s, so 9.0 - 0.2 = 8.8. The end lands 0.5 s after the onset at 30.0.
    for (double t : {9.0, 10.5, 12.0, 30.0}) f.onsetEvents.push_back({t, 1.0F});
    out = CGS::snapToContentBoundaries({clip(12.2, 28)}, {}, {}, f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].startTime, 8.8, 1e-9);
    EXPECT_NEAR(out[0].endTime, 30.5, 1e-9);
    EXPECT_TRUE(out[0].reason.endsWith("ASMR onset-cluster snap."));
    AudioFeatures early;
    // An onset at 0.1 would put the start at -0.1, which is held at 0.
    early.onsetEvents.push_back({0.1, 1.0F});
    out = CGS::snapToContentBoundaries({clip(1, 20)}, {}, {}, early);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].startTime, 0.0);
}

TEST(AdaptiveGateTest, ThresholdsTopicGateAndSelection) {
    std::vector<ClipResult> c;
    // The clips run 0 to 15, 20 to 35, 40 to 55 and 60 to 75 s with scores 60 to 63. None overlap
    // and the scores are close, so a drop comes from the two fields changed below.
    for (int i = 0; i < 4; ++i) {
        ClipResult r = clip(i * 20.0, i * 20.0 + 15, 60 + i);
        r.hookEnergy = 0.5;
        r.coherencePenalty = 1.0;
        c.push_back(r);
    }
    c[1].coherencePenalty = 0.55;  // never strictly above the floor
    c[2].topicRelevanceScore = 0.29;
    EXPECT_TRUE(CGS::applyAdaptiveGate(c, 600, 0, 30, {}, {}, {}, {}, {}, {}).empty());
    language::TopicSummary summary;
    // Clips one and four remain, in time order, although the later one scores higher (63 against
    // 60).
    auto out = CGS::applyAdaptiveGate(c, 600, 10, 30, {}, {}, summary, {}, {}, {});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].startTime, 0.0);
    EXPECT_EQ(out[1].startTime, 60.0);
    // A focus prompt switches the topic gate off; an excluded range touching a
    // clip does not exclude it.
    out = CGS::applyAdaptiveGate(c, 600, 10, 30, {{15.0, 20.0}}, QStringLiteral("focus"), summary,
                                 {}, {}, {});
    // The range 15 to 20 meets the first clip's end and the second's start. Relevance no longer
    // drops the third clip, while the second still falls to its coherencePenalty.
    EXPECT_EQ(out.size(), 3u);
}

TEST(MomentRoadTest, MergeBlendsModelAndMoment) {
    core::ScoredMoment m;
    m.segment.startTime = 10;
    m.segment.endTime = 30;
    m.viralityScore = 0.5;
    ClipResult candidate = clip(10.2, 30, 60);
    candidate.title = "Clip 0";
    ClipResult model = clip(10, 30.3, 80);
    model.title = "Untitled Clip";
    model.reason = "Strong";
    auto merged = CGS::mergeChunkScore(model, {m}, {candidate});
    // 80 × 0.55 + 60 × 0.3 + 50 × 0.15 = 69.5, truncated to 69. The placeholder title gives way to
    // the candidate's.
    EXPECT_EQ(merged.score, 69);
    EXPECT_EQ(merged.title, "Clip 0");
    EXPECT_EQ(merged.reason, "AI: Strong");
    m.viralityScore = 0.02;
    // 5.5 + 1.5 + 0.3 = 7.3 is lifted to the floor of 10.
    EXPECT_EQ(CGS::mergeChunkScore(clip(10, 30, 10), {m}, {clip(10, 30, 5)}).score, 10);
    // A start 0.6 s from the moment is outside the 0.5 s tolerance, so the model's result comes
    // back unchanged.
    const auto far = CGS::mergeChunkScore(clip(10.6, 30, 33), {m}, {candidate});
    EXPECT_EQ(far.score, 33);
}

TEST(ClipLimitsTest, ExcludedRangesDropOnlyWhatTheyOverlap) {
    const std::vector<ClipResult> in{clip(0, 10, 40), clip(5, 15, 90), clip(20, 30, 70),
                                     clip(40, 50, 10)};
    // This range only touches the third and fourth clips, while 25 to 41 cuts into both. The first
    // two overlap each other and stay, since clips are compared with ranges and not with one
    // another.
    auto out = CGS::dropExcluded(in, {{30.0, 40.0}});
    EXPECT_EQ(out.size(), 4u);
    out = CGS::dropExcluded(in, {{25.0, 41.0}});
    EXPECT_EQ(out.size(), 2u);
}

TEST(PackSizeTest, PackMaximumAndCompletenessKey) {
    // 600 s over 10 clips gives 60 × 1.05 = 63 s each. The first call is held to the ceiling of
    // 35, the second keeps 63 because the target of 60 is lower, and the third takes its target of
    // 90. In the fourth, zero clips counts as one.
    EXPECT_DOUBLE_EQ(CGS::packMaximum(600, 10, 45, 30), 35);
    EXPECT_DOUBLE_EQ(CGS::packMaximum(600, 10, 60, 90), 63);
    EXPECT_DOUBLE_EQ(CGS::packMaximum(600, 10, 90, 90), 90);
    EXPECT_DOUBLE_EQ(CGS::packMaximum(600, 0, 45, 30), 35);
    EXPECT_EQ(completenessKey(12.345), 1235);
    CompletenessTable t;
    t[completenessKey(1.0)] = {{}, 0.6};
    // 1.001 rounds to key 100, the one stored for 1.0; 2.0 has no entry and gets the default
    // score.
    EXPECT_EQ(lookupCompleteness(t, 1.001).completenessScore, 0.6);
    EXPECT_EQ(lookupCompleteness(t, 2.0).completenessScore, 1.0);
}

TEST(SourceSegmentPlannerTest, PlansThirtyMinuteSegments) {
    using namespace SourceSegmentPlanner;
    EXPECT_THROW(plan(0), PlanError);
    EXPECT_THROW(plan(-1), PlanError);
    // NaN fails every ordered comparison, so a plain "not above zero" test written as <= 0 would
    // let it pass.
    EXPECT_THROW(plan(std::nan("")), PlanError);
    EXPECT_THROW(plan(21600.5), PlanError);
    // Six hours is the longest source accepted: 21600 / 1800 = 12 segments. Segments after the
    // first start 15 s before the previous end, so the last begins at 11 × 1800 - 15 = 19785.
    EXPECT_EQ(plan(21600).size(), 12u);
    EXPECT_EQ(plan(21600).back(), (Segment{11, 19785, 21600}));
    EXPECT_EQ(plan(1800), (std::vector<Segment>{{0, 0, 1800}}));
    EXPECT_EQ(plan(3700), (std::vector<Segment>{{0, 0, 1800}, {1, 1785, 3600}, {2, 3585, 3700}}));
}

TEST(CandidateRoadTest, WindowRoadOrdersByScoreExcludesAndReportsProgress) {
    // Clears a stored minimum so that it cannot reach this run: the windows last 12 s and would
    // not survive a larger one.
    QSettings().remove("semanticMinDuration");
    auto window = [](double s, double v) {
        return core::ScoredTimeRange{s, s + 12.0, v, 0.0, {}, {}};
    };
    ClipGenerationInputs in;
    // Windows 0 and 40 share a score, so their order behind 20 shows that the sort is stable.
    in.highlightWindows = {window(0, 0.3), window(20, 0.9), window(40, 0.3)};
    in.maxClips = 10;
    std::vector<double> reports;
    in.progress = [&](const core::Progress& p) { reports.push_back(p.fraction); };
    const ClipGenerationService service;
    auto out = service.generateClips(in);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].startTime, 20.0);
    EXPECT_EQ(out[1].startTime, 0.0);
    EXPECT_EQ(out[2].startTime, 40.0);
    EXPECT_TRUE(out[0].reason.endsWith("Fallback raw boundary."));
    ASSERT_EQ(reports.size(), 5u);
    // The road opens with 0.3, then reports i / 3 before each window and 1.0 at the end, hence
    // five values and a second one back at 0.
    EXPECT_DOUBLE_EQ(reports[0], 0.3);
    EXPECT_DOUBLE_EQ(reports[1], 0.0);
    EXPECT_DOUBLE_EQ(reports[3], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(reports[4], 1.0);

    // The first range lies inside window 20 to 32 and removes it; the second touches that window's
    // end and the next one's start, which is no overlap.
    in.excludeRanges = {{25.0, 30.0}, {32.0, 40.0}};
    out = service.generateClips(in);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].startTime, 0.0);
    EXPECT_EQ(out[1].startTime, 40.0);

    // Neither the count asked for nor overlaps between windows cut the list:
    // every window is a candidate for the grid.
    in.excludeRanges.clear();
    // Window 24 to 36 overlaps 20 to 32 and ranks second by score, yet both must stay even when
    // one clip is asked for.
    in.highlightWindows.push_back(window(24, 0.6));
    for (const int maxClips : {1, 2, 10}) {
        SCOPED_TRACE(maxClips);
        in.maxClips = maxClips;
        out = service.generateClips(in);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].startTime, 20.0);
        EXPECT_EQ(out[1].startTime, 24.0);
    }
}
