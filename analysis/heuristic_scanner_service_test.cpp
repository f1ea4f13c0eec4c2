/*
 * Checks the window search, the per-second loudness, the averages and normalizeByMax on small
 * hand-made lists whose results can be worked out by hand. Most calls use the static methods
 * directly, so the tests share no state. Window cases compare start and end times, and some also
 * the scores each window carries.
 */
#include "analysis/heuristic_scanner_service.h"
#include "analysis/score_series.h"

#include <gtest/gtest.h>

#include <thread>

using vantorel::analysis::HeuristicScannerService;
using vantorel::analysis::normalizeByMax;

namespace {

// Reduces ranges to start and end pairs, so a whole result can be compared with a case's expected
// list at once.
std::vector<std::pair<double, double>> spans(
    const std::vector<vantorel::core::ScoredTimeRange>& ranges) {
    std::vector<std::pair<double, double>> out;
    for (const auto& r : ranges) out.emplace_back(r.startTime, r.endTime);
    return out;
}

}  // namespace

TEST(NormalizeByMax, DividesByPositiveMaximumOnly) {
    EXPECT_EQ(normalizeByMax({1.0, 2.0, 4.0}), (std::vector<double>{0.25, 0.5, 1.0}));
    // With a maximum of 0 there is nothing to divide by, and the values come back unchanged.
    EXPECT_EQ(normalizeByMax({0.0, 0.0}), (std::vector<double>{0.0, 0.0}));
    EXPECT_TRUE(normalizeByMax({}).empty());
}

TEST(HighlightWindows, ShortVideoGivesOneWindowOverIt) {
    // 1.5 s: two visual seconds, one audio second (padded with a zero).
    const auto ranges =
        HeuristicScannerService::findHighlightWindows({1.0}, {0.5, 1.0}, 3, {}, 0, 1.5, 30.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 0.0);
    // The lists cover two seconds, but the end is cut to the duration: min(1.5, 0 + 30) = 1.5.
    EXPECT_DOUBLE_EQ(ranges[0].endTime, 1.5);
    EXPECT_FALSE(ranges[0].salientX.has_value());
}

// A window of 0.5 s takes the early return, whose scores are means over the full lists: (1.0 +
// 0.0) / 2 = 0.5 for the picture and (0.2 + 0.4) / 2 = 0.3 for the sound.
TEST(HighlightWindows, WindowBelowOneSecondCoversWholeVideo) {
    const auto ranges =
        HeuristicScannerService::findHighlightWindows({0.2, 0.4}, {1.0, 0.0}, 3, {}, 0, 2.0, 0.5);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].endTime, 2.0);
    EXPECT_DOUBLE_EQ(ranges[0].visualScore, 0.5);
    EXPECT_NEAR(ranges[0].audioScore, 0.3, 1e-12);
}

TEST(HighlightWindows, TableOfCases) {
    // With 2 s windows the means for starts 0 to 8 are 0.5, 0.85, 0.45, 0.1, 0.4, 0.65, 0.35, 0.15
    // and 0.25. The ranking by start is thus 1, 5, 0, 2, 4, 6, 8, 7, 3, and a rotation by 2 makes
    // the walk begin with 0, 2, 4, 6.
    const std::vector<double> visual{0.1, 0.9, 0.8, 0.1, 0.1, 0.7, 0.6, 0.1, 0.2, 0.3};
    const std::vector<double> audio(10, 0.0);
    struct Case {
        const char* name;
        int maxRanges;
        std::vector<std::pair<double, double>> excluded;
        int seed;
        double window;
        std::vector<std::pair<double, double>> expected;
    };
    const std::vector<Case> cases{
        {"best two, ordered by start", 2, {}, 0, 2.0, {{1, 3}, {5, 7}}},
        {"none wanted", 0, {}, 0, 2.0, {}},
        {"exclusion covering everything", 3, {{0, 10}}, 0, 2.0, {}},
        {"touching exclusion does not overlap", 1, {{3, 5}}, 0, 2.0, {{1, 3}}},
        {"window longer than video", 3, {}, 0, 30.0, {{0, 10}}},
        // 9 candidates, rotated to start at offset 1 × max(1, 4 / 2) = 2.
        {"variation seed rotates", 4, {}, 1, 2.0, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
    };
    for (const auto& c : cases) {
        const auto ranges = HeuristicScannerService::findHighlightWindows(
            audio, visual, c.maxRanges, c.excluded, c.seed, 10.0, c.window);
        EXPECT_EQ(spans(ranges), c.expected) << c.name;
    }
}

// All four windows score 0.6 × 1 = 0.6, so only the stable sort decides which comes first.
TEST(HighlightWindows, EqualScoresKeepEarlierStartFirst) {
    const auto ranges = HeuristicScannerService::findHighlightWindows({0, 0, 0, 0}, {1, 1, 1, 1}, 1,
                                                                      {}, 0, 4.0, 1.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 0.0);
}

TEST(HighlightWindows, AudioThatStopsEarlyDoesNotCutTheWindows) {
    // The sound ends after 2 s of a 10 s video: the late, salient seconds still count.
    std::vector<double> visual(10, 0.1);
    visual[8] = visual[9] = 1.0;
    const auto ranges =
        HeuristicScannerService::findHighlightWindows({1.0, 1.0}, visual, 1, {}, 0, 10.0, 2.0);
    ASSERT_EQ(ranges.size(), 1u);
    // The window at 8 scores 0.6 × 1.0 = 0.6 and beats the one at 0, which has full sound but only
    // 0.4 × 1.0 + 0.6 × 0.1 = 0.46.
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 8.0);
    EXPECT_DOUBLE_EQ(ranges[0].audioScore, 0.0);
}

// Silence adds 0 to every window, leaving the order to the picture: second 2 wins with 0.6 × 0.9 =
// 0.54.
TEST(HighlightWindows, SilentVideoRanksByPicture) {
    const auto ranges = HeuristicScannerService::findHighlightWindows(
        {0, 0, 0, 0, 0}, {0.1, 0.2, 0.9, 0.3, 0.1}, 1, {}, 0, 5.0, 1.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 2.0);
}

TEST(HighlightScores, RmsPerSecondDropsThePartialSecond) {
    std::vector<float> samples(25, 0.5f);
    const auto values = HeuristicScannerService::rmsPerSecond(samples, 10);
    ASSERT_EQ(values.size(), 2u);
    // A constant signal has its own level as RMS: the root of 10 × 0.25 / 10 is 0.5.
    EXPECT_NEAR(values[0], 0.5, 1e-9);
}

TEST(HighlightScores, AveragesClampAndDefault) {
    const std::vector<double> scores{0.2, 0.4, 0.6};
    // Seconds 1 and 2 remain after clamping: (0.4 + 0.6) / 2 = 0.5.
    EXPECT_DOUBLE_EQ(HeuristicScannerService::averageOf(scores, 1.0, 99.0),
                     0.5);  // clamped to the end
    EXPECT_DOUBLE_EQ(HeuristicScannerService::averageOf(scores, 5.0, 9.0), 0.5);  // past the list
    EXPECT_DOUBLE_EQ(HeuristicScannerService::averageOf({}, 0.0, 2.0), 0.5);
    // The end 1.5 lies in second 1, so the mean is (0.2 + 0.4) / 2 = 0.3.
    EXPECT_NEAR(HeuristicScannerService::averageOf(scores, 0.0, 1.5), 0.3,
                1e-12);  // second of the end counts
}

TEST(HighlightScores, NothingKeptReadsAsHalf) {
    // A local instance rather than shared(), so lists kept elsewhere in the process cannot affect
    // the result.
    HeuristicScannerService service;
    EXPECT_DOUBLE_EQ(service.averageVisualScore(0, 10, QStringLiteral("never-scanned")), 0.5);
    EXPECT_DOUBLE_EQ(service.averageAudioScore(0, 10, QStringLiteral("never-scanned")), 0.5);
}
