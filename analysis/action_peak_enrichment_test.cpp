/*
 * Checks nudging, overlap handling and the rationale text against values worked out by hand.
 * Several tests share a 100–120 clip and a peak centred at 101 without sentence spans, which
 * leaves the raw arithmetic visible; the last one adds spans to test snapping.
 */
#include "analysis/action_peak_enrichment.h"

#include "core/clip_rationale.h"

#include <gtest/gtest.h>

using namespace vantorel::analysis;
namespace APE = vantorel::analysis::ActionPeakEnrichment;
using vantorel::core::ClipResult;
using vantorel::core::ScoredTimeRange;

namespace {

ClipResult clip(double start, double end, qint64 score = 50) {
    ClipResult c;
    c.startTime = start;
    c.endTime = end;
    c.score = score;
    c.reason = QStringLiteral("Good moment.");
    return c;
}

// Audio defaults to 0, so the strength equals the visual score. The 0.3 is the salientX that the
// enrichment test expects to find on the clip.
ScoredTimeRange peak(double start, double end, double visual = 0.8, double audio = 0.0) {
    return ScoredTimeRange{start, end, visual, audio, 0.3, 0.6};
}

}  // namespace

// The centre 101 lies 9 s before the middle at 110. Half of that, 4.5 s, is over the 3.6 s limit,
// so both ends move back by 3.6 s.
TEST(ActionPeaks, RecentringExample) {
    const auto nudge =
        APE::nudgeTowardPeak(100, 120, {peak(100.5, 101.5)}, {}, APE::NudgeSettings{}, 600);
    ASSERT_TRUE(nudge.nudged);
    EXPECT_NEAR(nudge.start, 96.4, 1e-9);
    EXPECT_NEAR(nudge.end, 116.4, 1e-9);
}

TEST(ActionPeaks, PeaksOutsideTheMarginAndSmallMovesAreIgnored) {
    // The centre 93 is just out of reach: the search margin of 6 s begins at 94.
    EXPECT_FALSE(
        APE::nudgeTowardPeak(100, 120, {peak(92.5, 93.5)}, {}, APE::NudgeSettings{}, 600).nudged);
    // Centre 110.1 is within 0.15 × len of the middle: nothing moves.
    EXPECT_FALSE(
        APE::nudgeTowardPeak(100, 120, {peak(109.6, 110.6)}, {}, APE::NudgeSettings{}, 600).nudged);
    // An empty range is refused before any peak is looked at.
    EXPECT_FALSE(
        APE::nudgeTowardPeak(100, 100, {peak(99, 101)}, {}, APE::NudgeSettings{}, 600).nudged);
}

TEST(ActionPeaks, StrengthAndKeys) {
    EXPECT_DOUBLE_EQ(APE::peakStrength(peak(0, 1, 0.8, 0.0)), 0.8);
    EXPECT_DOUBLE_EQ(APE::peakStrength(peak(0, 1, 0.8, 0.4)), 0.55 * 0.8 + 0.45 * 0.4);
    EXPECT_EQ(APE::peakKey(peak(100.5, 101.5)), 1010);
    // The centre 101.005 becomes 1010.05 and is cut to 1010, the same key as for 101.0.
    EXPECT_EQ(APE::peakKey(peak(100.51, 101.5)), APE::peakKey(peak(100.5, 101.5)));
}

// The stored numbers are not used raw: 0 and 10 both give 30, and 500 is held at 120.
TEST(ActionPeaks, LengthCapFollowsTheSetting) {
    for (const auto& [stored, cap] :
         std::vector<std::pair<int, double>>{{45, 45}, {10, 30}, {500, 120}, {0, 30}}) {
        EXPECT_DOUBLE_EQ(APE::nudgeSettings({.maximumDuration = stored}).maximumClipLength, cap)
            << stored;
    }
}

TEST(ActionPeaks, EnrichmentRewritesTheNudgedCandidateOnce) {
    // Without peaks the clips are not even sorted, so the one starting at 50 stays first.
    EXPECT_EQ(APE::enrichWithActionPeaks({clip(50, 70), clip(0, 20)}, {}, {}, 600, {})[0].startTime,
              50.0);

    auto first = clip(100, 120, 90);
    auto second = clip(130, 150, 40);
    // The weaker clip is passed first to show that the score, not the position, decides who gets
    // the only peak.
    const auto enriched =
        APE::enrichWithActionPeaks({second, first}, {peak(100.5, 101.5)}, {}, 600, {});
    ASSERT_EQ(enriched.size(), 2u);
    EXPECT_NEAR(enriched[0].startTime, 96.4,
                1e-9);  // ordered by start; the better one took the peak
    EXPECT_DOUBLE_EQ(enriched[1].startTime, 130.0);
    EXPECT_EQ(enriched[0].salientX, 0.3);
    EXPECT_TRUE(enriched[0].reason.endsWith(
        " Action peak enrichment adjusted boundaries toward hands-on activity."));
    const auto rationale = vantorel::core::ClipRationale::fromJSON(enriched[0].rationaleJSON);
    ASSERT_TRUE(rationale);
    EXPECT_EQ(rationale->contentType, vantorel::core::ClipRationale::ContentType::faceless);
    // Two signals come from the fresh rationale and one from the nudge.
    ASSERT_EQ(rationale->signalList.size(), 3u);
    EXPECT_EQ(rationale->signalList.front().name, QStringLiteral("Action Peak"));
    EXPECT_EQ(rationale->signalList.front().description,
              QString::fromUtf8("Nudged 100.0–120.0s → 96.4–116.4s toward peak 100.5–101.5s"));

    // Moving the enriched clip to 200–220 lets it be nudged again with its reason and rationale
    // kept: the sentence must not repeat, while the signals grow from three to four.
    auto again = enriched[0];
    again.startTime = 200;
    again.endTime = 220;
    const auto twice = APE::enrichWithActionPeaks({again}, {peak(200.5, 201.5)}, {}, 600, {});
    EXPECT_EQ(twice[0].reason.count(QStringLiteral("Action peak enrichment")), 1);
    const auto speech = vantorel::core::ClipRationale::fromJSON(twice[0].rationaleJSON);
    ASSERT_TRUE(speech);
    EXPECT_EQ(speech->signalList.size(), 4u);
}

// The rationale has to survive the trip through JSON; an unreadable one would be replaced and come
// out as faceless.
TEST(ActionPeaks, SpeechRationaleBecomesMixed) {
    auto candidate = clip(100, 120);
    vantorel::core::ClipRationale rationale;
    rationale.contentType = vantorel::core::ClipRationale::ContentType::speech;
    candidate.rationaleJSON = rationale.toJsonText();
    const auto enriched =
        APE::enrichWithActionPeaks({candidate}, {peak(100.5, 101.5)}, {}, 600, {});
    EXPECT_EQ(vantorel::core::ClipRationale::fromJSON(enriched[0].rationaleJSON)->contentType,
              vantorel::core::ClipRationale::ContentType::mixed);
}

TEST(ActionPeaks, OverlapsAreResolved) {
    // Two 20 s clips overlapping by 4 s are cut at the middle of the overlap.
    auto cut = APE::resolveClipOverlaps({clip(16, 36), clip(0, 20)}, 8);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_DOUBLE_EQ(cut[0].endTime, 18.0);
    EXPECT_DOUBLE_EQ(cut[1].startTime, 18.0);
    // An overlap of 0.05 s is left alone.
    cut = APE::resolveClipOverlaps({clip(0, 20), clip(19.95, 40)}, 8);
    EXPECT_DOUBLE_EQ(cut[0].endTime, 20.0);
    // A clip lying inside its neighbour is dropped, not left empty.
    cut = APE::resolveClipOverlaps({clip(0, 40), clip(10, 15)}, 8);
    // The midpoint 25 leaves the first clip long enough but not the second, whose start moves to
    // 40, past its end at 15.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_DOUBLE_EQ(cut[0].endTime, 40.0);
}

TEST(ActionPeaks, SentenceEdgesWinWhenTheyFit) {
    std::vector<SentenceSpan> spans;
    // Sentences start every 5 s and last 4.8 s, up to 149.8 s, so they cover the clip and its
    // surroundings.
    for (int i = 0; i < 30; ++i)
        spans.push_back({QStringLiteral("Sentence."), i * 5.0, i * 5.0 + 4.8, true});
    const auto nudge =
        APE::nudgeTowardPeak(100, 120, {peak(100.5, 101.5)}, spans, APE::NudgeSettings{}, 600);
    ASSERT_TRUE(nudge.nudged);
    EXPECT_GE(nudge.end - nudge.start, 8.0);
    // The unsnapped start of 96.4 would leave a remainder of 1.4 and fail here.
    const double startRemainder = std::fmod(nudge.start, 5.0);
    EXPECT_NEAR(startRemainder, 0.0, 0.08);
}
