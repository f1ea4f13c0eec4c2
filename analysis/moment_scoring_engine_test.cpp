/*
 * Checks the moment scorer through hand-built segments: each test feeds segments with optional
 * audio features, scored windows, prompts or preferences and compares the score and the rationale
 * with worked numbers. Tests on scoreMoment look at a single segment, where the two flags and the
 * input decide the content type and so the weights. Tests on scoreMoments pass a Context and also
 * check the order of the results. The static helpers completeness, adjustedWeights and matchPrompt
 * are tested directly, and completeness is used again to build an expected score.
 */
#include "analysis/moment_scoring_engine.h"

#include <gtest/gtest.h>

using vantorel::analysis::ASMRAudioAnalyzer;
using vantorel::analysis::MomentScoringEngine;
using vantorel::core::ActivitySegment;
using vantorel::core::ClipRationale;

namespace {

// Motion and transformation default to 0, which the scorer reads as no measurement:
// NoWindowReadsModerate expects no motionScore and no "Motion Intensity" signal for such a
// segment.
ActivitySegment segment(double start, double end, double motion = 0.0,
                        double transformation = 0.0) {
    ActivitySegment s;
    s.startTime = start;
    s.endTime = end;
    s.motionScore = motion;
    s.transformationScore = transformation;
    return s;
}

// Returns a pointer into the rationale's own signalList, so the rationale has to outlive it; the
// tests keep the moment in a local for that reason. Null means that the signal was left out, which
// several tests check for.
const ClipRationale::Signal* find(const ClipRationale& rationale, const QString& name) {
    for (const auto& s : rationale.signalList) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace

TEST(MomentScoring, CompletenessTable) {
    struct Case {
        double ratio;
        double expected;
        const char* text;
    };
    const std::vector<Case> cases{
        {1.0, 0.72, "Mostly complete — captures the essential moment"},
        {2.5, 0.72, "Mostly complete — captures the essential moment"},
        {0.65, 1.0, "Complete self-contained action — clear start and end"},
        {0.3, 0.72, "Mostly complete — captures the essential moment"},
        {0.2, 0.2 / 0.3 * 0.7, "Partial action — may be clipped mid-process"},
        {0.1, 0.1 / 0.3 * 0.7, "Partial action — may be clipped mid-process"},
        {0.03, 0.07, "Partial action — may be clipped mid-process"},
        {0.0, 0.0, "Partial action — may be clipped mid-process"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(MomentScoringEngine::completeness(c.ratio), c.expected, 1e-9) << c.ratio;
        // The segment lasts ratio × 30 s against a final argument of 30, so the description comes
        // from the same ratio that was passed to completeness directly.
        const auto moment = MomentScoringEngine::scoreMoment(segment(0, c.ratio * 30.0), {}, {}, {},
                                                             false, false, {}, 30.0);
        const auto* s = find(moment.rationale, QStringLiteral("Completeness"));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->description, QString::fromUtf8(c.text)) << c.ratio;
    }
}

// With no window covering the segment, visual and audio both count as a neutral 0.5 instead of 0.
// The weights 0.2, 0.25 and 0.2 are those of the speech type, which is chosen here without any
// flag, motion or audio features.
TEST(MomentScoring, NoWindowReadsModerate) {
    const auto moment =
        MomentScoringEngine::scoreMoment(segment(0, 20), {}, {}, {}, false, false, {}, 30.0);
    EXPECT_EQ(find(moment.rationale, QStringLiteral("Visual Saliency"))->description,
              QStringLiteral("Moderate visual interest"));
    EXPECT_EQ(find(moment.rationale, QStringLiteral("Audio Energy"))->description,
              QStringLiteral("Moderate audio activity"));
    EXPECT_EQ(moment.rationale.contentType, ClipRationale::ContentType::speech);
    EXPECT_FALSE(moment.rationale.motionScore.has_value());
    EXPECT_FALSE(moment.rationale.internalShotCount.has_value());
    EXPECT_EQ(find(moment.rationale, QStringLiteral("Motion Intensity")), nullptr);
    // 0.5 × 0.2 + 0.5 × 0.25 + completeness (20/30) × 0.2
    EXPECT_NEAR(moment.viralityScore,
                0.1 + 0.125 + MomentScoringEngine::completeness(20.0 / 30.0) * 0.2, 1e-12);
}

TEST(MomentScoring, WorkedScoreWithWindowAndMotion) {
    vantorel::core::ScoredTimeRange window{5, 15, 0.9, 0.7, {}, {}};
    const auto moment = MomentScoringEngine::scoreMoment(segment(0, 19.5, 0.8, 0.5), {}, {window},
                                                         {}, false, false, {}, 30.0);
    EXPECT_EQ(moment.rationale.contentType, ClipRationale::ContentType::action);
    const double expected = 0.9 * 0.2 + 0.7 * 0.15 + 0.8 * 0.35 + 0.5 * 0.15 + 1.0 * 0.1;
    // The order of the signals uses other weights than the score does: visual is 0.9 × 0.25 for
    // display but 0.9 × 0.2 in the sum above, and motion carries 0.35 in the sum yet comes second
    // in the list.
    EXPECT_NEAR(moment.viralityScore, expected, 1e-12);
    // Sorted by score × display weight: visual 0.225 first, then motion 0.12, ...
    EXPECT_EQ(moment.rationale.signalList.front().name, QStringLiteral("Visual Saliency"));
    EXPECT_EQ(moment.rationale.signalList.front().description,
              QStringLiteral("Extremely high visual attention — dominant on-screen subject"));
}

// Seconds 0 to 4 of the series hold 0.9, so a segment ending at 3.5 s averages exactly that,
// whether or not the partly covered second counts. "Audio Texture" takes the place of "Audio
// Energy"; the two are not shown together.
TEST(MomentScoring, QuietContentShowsTexture) {
    auto features = ASMRAudioAnalyzer::zeroFeatures(10);
    features.combinedScore = {0.9, 0.9, 0.9, 0.9, 0.9, 0.1, 0.1, 0.1, 0.1, 0.1};
    features.isLikelyASMR = true;
    const auto moment =
        MomentScoringEngine::scoreMoment(segment(0, 3.5), features, {}, {}, true, false, {}, 30.0);
    EXPECT_EQ(moment.rationale.contentType, ClipRationale::ContentType::asmr);
    const auto* texture = find(moment.rationale, QStringLiteral("Audio Texture"));
    ASSERT_NE(texture, nullptr);
    EXPECT_NEAR(texture->score, 0.9, 1e-12);
    EXPECT_EQ(texture->description,
              QStringLiteral("Dense ASMR triggers — tapping, scratching, or crinkling sounds"));
    EXPECT_EQ(find(moment.rationale, QStringLiteral("Audio Energy")), nullptr);
    // The segment's seconds lie past the series: no texture, "Audio Energy" instead.
    const auto late =
        MomentScoringEngine::scoreMoment(segment(50, 60), features, {}, {}, true, false, {}, 30.0);
    EXPECT_NE(find(late.rationale, QStringLiteral("Audio Energy")), nullptr);
    EXPECT_FALSE(late.rationale.audioTextureScore.has_value());
}

TEST(MomentScoring, AdjustedWeightsKeepTheirSum) {
    const MomentScoringEngine::SignalWeights action{0.2, 0.15, 0.35, 0.15, 0.1, 0.05};
    const auto adjusted =
        MomentScoringEngine::adjustedWeights(action, {{QStringLiteral("Motion Intensity"), -1.0}});
    EXPECT_DOUBLE_EQ(adjusted.motion, 0.0);
    EXPECT_NEAR(adjusted.sum(), 1.0, 1e-12);
    EXPECT_NEAR(adjusted.visualSaliency, 0.2 / 0.65, 1e-12);
    // Both names act on the same audio weight: 0.15 + 0.05 + 0.05 = 0.25, and the sum before
    // scaling is 1.1.
    const auto audio = MomentScoringEngine::adjustedWeights(
        action,
        {{QStringLiteral("Audio Texture"), 0.05}, {QStringLiteral("Speech Content"), 0.05}});
    EXPECT_NEAR(audio.audio, 0.25 / 1.1, 1e-12);
    // Exact equality: without preferences the weights must come back untouched, with no rounding
    // from a rescale.
    EXPECT_EQ(MomentScoringEngine::adjustedWeights(action, {}), action);
}

// The scores agree with shared words divided by the distinct words of both texts: 1 of 2 in the
// first row, 3 of 10 in the second. A score of 0.3 still reads as no direct match while 0.5 names
// the word. Two empty texts must give 0 rather than a division by zero.
TEST(MomentScoring, KeywordMatchTable) {
    struct Case {
        QString label;
        QString prompt;
        double score;
        QString reason;
    };
    const std::vector<Case> cases{
        {"person cooking", "cooking", 0.5, "Keyword match for 'cooking'"},
        {"a b c d e f", "a b c g h i j", 0.3, "No direct keyword match"},
        {"dog", "go up", 0.0, "No direct keyword match"},
        {"", "", 0.0, "No direct keyword match"},
    };
    for (const auto& c : cases) {
        const auto [reason, score] = MomentScoringEngine::matchPrompt(c.label, c.prompt);
        EXPECT_NEAR(score, c.score, 1e-12) << c.label.toStdString();
        EXPECT_EQ(reason, c.reason);
    }
}

// The label is capitalised and the prompt is not, so this also pins that matching ignores case.
// The second flag turns the content type to mixed.
TEST(MomentScoring, PromptModeMatchesLabel) {
    auto s = segment(0, 20);
    s.activityLabel = QStringLiteral("Person Cooking");
    const auto moment = MomentScoringEngine::scoreMoment(s, {}, {}, QStringLiteral("cooking"),
                                                         false, true, {}, 30.0);
    EXPECT_EQ(moment.rationale.contentType, ClipRationale::ContentType::mixed);
    EXPECT_EQ(moment.rationale.promptMatchScore, 0.5);
    EXPECT_NE(find(moment.rationale, QStringLiteral("Prompt Match")), nullptr);
}

// Neither segment has an activityLabel, so the transcript lines that share their times supply the
// text. Both prompt words are spoken from 10 s to 20 s, which gives 1.0 and moves the later
// segment to the front of the result.
TEST(MomentScoring, UnlabelledSegmentsAreMatchedOnTheirSpokenWords) {
    MomentScoringEngine::Context context;
    context.focusPrompt = QStringLiteral("Knife sharpening");
    context.transcript = {
        vantorel::core::TranscriptSegment::make(0, 10,
                                                QStringLiteral("Today we look at the weather.")),
        vantorel::core::TranscriptSegment::make(10, 20,
                                                QStringLiteral("Now the knife sharpening begins.")),
    };
    const auto moments =
        MomentScoringEngine::scoreMoments({segment(0, 10), segment(10, 20)}, context);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_DOUBLE_EQ(moments[0].segment.startTime, 10.0);
    EXPECT_EQ(moments[0].rationale.promptMatchScore, 1.0);
    EXPECT_GT(moments[0].viralityScore, moments[1].viralityScore);
}

// A null string set as the prompt must act like a context that had none set. Comparing whole
// rationales also catches a stray "Prompt Match" signal that leaves the score unchanged.
TEST(MomentScoring, EmptyPromptIsNoPrompt) {
    MomentScoringEngine::Context none;
    MomentScoringEngine::Context empty;
    empty.focusPrompt = QString();
    const auto a = MomentScoringEngine::scoreMoments({segment(0, 20, 0.3)}, none);
    const auto b = MomentScoringEngine::scoreMoments({segment(0, 20, 0.3)}, empty);
    EXPECT_DOUBLE_EQ(a[0].viralityScore, b[0].viralityScore);
    EXPECT_EQ(a[0].rationale, b[0].rationale);
}

// The two segments are equal in length and scores and lie inside one window, so they tie and must
// keep their input order. The large preference of 5.0 checks that the score still does not exceed
// 1.
TEST(MomentScoring, ScoreStaysInRangeAndOrderIsStable) {
    vantorel::core::ScoredTimeRange window{0, 100, 1.0, 1.0, {}, {}};
    MomentScoringEngine::Context context;
    context.heuristicWindows = {window};
    context.learnedPreferences = {{QStringLiteral("Visual Saliency"), 5.0}};
    const auto moments = MomentScoringEngine::scoreMoments(
        {segment(0, 19.5, 1, 1), segment(20, 39.5, 1, 1)}, context);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_LE(moments[0].viralityScore, 1.0);
    EXPECT_DOUBLE_EQ(moments[0].segment.startTime, 0.0);
    EXPECT_TRUE(MomentScoringEngine::scoreMoments({}, context).empty());
}
