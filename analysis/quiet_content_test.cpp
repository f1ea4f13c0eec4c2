/*
 * Tests the picking of quiet-content windows on two levels. The first three tests call the small
 * routines for peaks, free windows and window statistics with numbers that can be worked by hand.
 * The rest run scoreMoments on made-up per-second series and check where the chosen windows lie
 * and whether sound counted. Those calls end with the maximum number of windows, the video's
 * duration and the window length, in that order.
 */
#include "analysis/asmr_scoring_service.h"
#include "analysis/quiet_content_windows.h"

#include <gtest/gtest.h>

using namespace vantorel::analysis;

// Lists shorter than three return every index. In the five-element case with peaks at 1 and 3,
// spacing 2 means a minimum distance of 1 and keeps both; spacing 6 means 3 and drops the later
// one. The flat list shows that plateaus count as peaks but the first and last second do not.
TEST(PickPeakSeconds, TableOfCases) {
    struct Case {
        std::vector<double> scores;
        int spacing;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {{0.2, 0.9}, 5, {0, 1}},         {{0, 5, 0, 5, 0}, 2, {1, 3}}, {{0, 5, 0, 5, 0}, 6, {1}},
        {{1, 3, 3, 1}, 3, {1, 2}},       {{1, 3, 3, 1}, 4, {1}},       {{0, 0, 0, 10, 0}, 1, {3}},
        {{2, 2, 2, 2, 2}, 1, {1, 2, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(pickPeakSeconds(c.scores, c.spacing), c.expected);
}

// Windows are 10 s long: 0–10 and 10–20 only touch, while 19–29 overlaps the second and is
// dropped. The one at 95 is cut to end at 100. The last call is refused because three windows
// already reach its maximum of 3.
TEST(AppendWindowIfFree, TouchingIsFreeOverlapIsNot) {
    std::vector<vantorel::core::ScoredTimeRange> windows;
    appendWindowIfFree(0, windows, 5, 0.5, 0.4, 0.3, 0.2, 10.0, 100.0);
    appendWindowIfFree(10, windows, 5, 0.5, 0.4, 0.3, 0.2, 10.0, 100.0);
    appendWindowIfFree(19, windows, 5, 0.5, 0.4, 0.3, 0.2, 10.0, 100.0);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].salientX, 0.3);
    appendWindowIfFree(95, windows, 5, 0, 0, 0, 0, 10.0, 100.0);
    EXPECT_DOUBLE_EQ(windows.back().endTime, 100.0);
    appendWindowIfFree(50, windows, 3, 0, 0, 0, 0, 10.0, 100.0);
    EXPECT_EQ(windows.size(), 3u);
}

TEST(WindowStatistics, SkipQUsesTheCombinedTrack) {
    const std::vector<double> p{1, 0}, q{0.5, 1}, r{0.2, 0.6}, s{0.4, 0.6}, t{0.1, 0.3};
    const auto skipped = windowStatistics(0, 2, p, q, r, s, t, true, true);
    EXPECT_DOUBLE_EQ(skipped.meanQ, 0.0);
    EXPECT_NEAR(skipped.combined, 0.65 * 0.6 + 0.35 * 0.4, 1e-12);
    const auto peak = windowStatistics(0, 2, p, q, r, s, t, false, true);
    EXPECT_NEAR(peak.combined, 0.4 * 0.5 + 0.6 * 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(peak.meanS, 0.5);
}

namespace {
// Keeps the start and end times only, so the edge cases can be compared without fixing any scores.
std::vector<std::pair<double, double>> spans(
    const std::vector<vantorel::core::ScoredTimeRange>& ranges) {
    std::vector<std::pair<double, double>> out;
    for (const auto& r : ranges) out.emplace_back(r.startTime, r.endTime);
    return out;
}
ASMRAudioAnalyzer::AudioFeatures features(std::vector<double> combined) {
    // The size has to be read before the list is moved from on the next line.
    auto f = ASMRAudioAnalyzer::zeroFeatures(combined.size());
    f.combinedScore = std::move(combined);
    return f;
}
}  // namespace

// A video shorter than the window gives one window over its whole length, even at 0.2 s. A window
// length of 0.5 s or a maximum of 0 gives nothing.
TEST(ASMRScoring, EdgeCases) {
    EXPECT_EQ(spans(ASMRScoringService::scoreMoments({}, {}, {}, {}, 3, 0.2, 30.0)),
              (std::vector<std::pair<double, double>>{{0, 0.2}}));
    EXPECT_TRUE(ASMRScoringService::scoreMoments({}, {}, {}, {}, 3, 10.0, 0.5).empty());
    EXPECT_TRUE(ASMRScoringService::scoreMoments({}, {}, {}, {}, 0, 10.0, 3.0).empty());
    EXPECT_EQ(spans(ASMRScoringService::scoreMoments({}, {}, {}, {}, 3, 8.0, 20.0)),
              (std::vector<std::pair<double, double>>{{0, 8.0}}));
}

// With no signal at all the result must still hold three windows, in time order and without
// overlap.
TEST(ASMRScoring, StaticSilentVideoStillFillsTheMaximum) {
    const auto ranges = ASMRScoringService::scoreMoments({}, {}, {}, {}, 3, 30.0, 5.0);
    EXPECT_EQ(ranges.size(), 3u);
    for (std::size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GE(ranges[i].startTime, ranges[i - 1].endTime);
}

// Movement is high in seconds 40 to 49, so a 5 s window lies fully inside when it starts from 40
// to 45. The audio score stays 0 because no sound data was given.
TEST(ASMRScoring, MovementDecidesWithoutSound) {
    std::vector<VisualActionEvent> events;
    for (int s = 0; s < 60; ++s)
        events.push_back({double(s), 0.5, 0.5, (s >= 40 && s < 50) ? 1.0 : 0.05});
    const auto ranges = ASMRScoringService::scoreMoments({}, events, {}, {}, 1, 60.0, 5.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_GE(ranges[0].startTime, 40.0);
    EXPECT_LE(ranges[0].startTime, 45.0);
    EXPECT_DOUBLE_EQ(ranges[0].audioScore, 0.0);
    ASSERT_TRUE(ranges[0].salientX.has_value());
}

// The sound series is at its full 1.0 throughout, so an audioScore of 0 can only come from the
// backdrop.
TEST(ASMRScoring, MusicBedTurnsTheSoundOff) {
    AudioBackdrop backdrop{0.5, 0.2, 0.0, 10};
    const auto ranges = ASMRScoringService::scoreMoments(
        {}, {}, features(std::vector<double>(20, 1.0)), backdrop, 2, 20.0, 5.0);
    ASSERT_FALSE(ranges.empty());
    for (const auto& r : ranges) EXPECT_DOUBLE_EQ(r.audioScore, 0.0);
}

// Seconds 30 to 33 are loud. A 4 s window starting from 28 to 32 holds at least two of them, which
// is the tolerance allowed here.
TEST(ASMRScoring, SpeechHeavySoundPicksTheLoudSegment) {
    std::vector<double> combined(40, 0.1);
    for (int s = 30; s < 34; ++s) combined[std::size_t(s)] = 1.0;
    AudioBackdrop backdrop{0.0, 0.45, 0.0, 10};
    const auto ranges =
        ASMRScoringService::scoreMoments({}, {}, features(combined), backdrop, 1, 40.0, 4.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_GE(ranges[0].startTime, 28.0);
    EXPECT_LE(ranges[0].startTime, 32.0);
    EXPECT_GT(ranges[0].audioScore, 0.5);
}

TEST(ASMRScoring, ToolEventCoversTheSecondsItTouches) {
    // A tool event from 3.2 s to 5.7 s adds to seconds 3, 4 and 5 only: with
    // the quiet-audio track flat, the window at those seconds wins.
    std::vector<double> combined(12, 0.5);
    AudioEvent event{QStringLiteral("tap"), 0.9, 3.2, 2.5};
    std::vector<VisualActionEvent> visual;
    for (int s = 0; s < 12; ++s)
        visual.push_back({double(s), 0.5, 0.5, (s >= 3 && s <= 5) ? 1.0 : 0.5});
    const auto ranges =
        ASMRScoringService::scoreMoments({event}, visual, features(combined), {}, 1, 12.0, 3.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 3.0);
}
