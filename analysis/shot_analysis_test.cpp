/*
 * Checks how sampled frame prints become shots, scores and saliency windows, using synthetic
 * prints with chosen distances instead of real video. Prints, sample times and boundaries are
 * parallel by index: a boundary is the index of the sample that opens a shot. The tests follow the
 * order of the scanner's steps, from cuts over building, merging, scoring and ranking shots to
 * saliency, but each calls the static functions directly with its own data.
 */
#include "analysis/scene_segmentation_service.h"
#include "analysis/unified_visual_scanner_service.h"

#include <gtest/gtest.h>

using vantorel::analysis::FeaturePrints;
using vantorel::analysis::UnifiedVisualScannerService;
using vantorel::core::ActivitySegment;
using vantorel::platform::FeaturePrint;

namespace {

// A print of one solid colour: prints of different bins (hue and brightness)
// lie at the largest distance (0.5), prints of one bin at 0.
FeaturePrint solid(int bin) {
    FeaturePrint print;
    print.histogram.assign(
        FeaturePrint::kHueBins * FeaturePrint::kSaturationBins + FeaturePrint::kValueBins, 0.0f);
    // The hue and saturation cells come first in the histogram and the brightness bins after them.
    // Each part gets 0.5, so the whole sums to 1.
    print.histogram[std::size_t(bin)] = 0.5f;
    // Brightness repeats every 8 bins: bins 1 and 9 share an entry and differ in the first part
    // only, while 1 and 2 differ in both.
    print.histogram[std::size_t(FeaturePrint::kHueBins * FeaturePrint::kSaturationBins + bin % 8)] =
        0.5f;
    // The thumbnail is the same for every bin, so only the histograms can set two prints apart.
    print.thumbnail.assign(FeaturePrint::kThumbnailSide * FeaturePrint::kThumbnailSide, 0.0f);
    return print;
}

// A print between two others: the histograms mixed, `t` of the way to `b`.
FeaturePrint blend(const FeaturePrint& a, const FeaturePrint& b, double t) {
    // Copying `a` keeps its thumbnail; only the histogram is mixed. `b` must have a histogram at
    // least as long as that of `a`.
    FeaturePrint print = a;
    for (std::size_t i = 0; i < print.histogram.size(); ++i)
        print.histogram[i] = float((1.0 - t) * a.histogram[i] + t * b.histogram[i]);
    return print;
}

// A print `distance` away from `from` (below the 0.5 of two solid colours).
FeaturePrint printAt(const FeaturePrint& from, double distance) {
    const FeaturePrint to = solid(30);
    double lo = 0.0;
    double hi = 1.0;
    // Bisects the mixing share, which works because the distance grows as the mix nears `to`.
    // Sixty halvings shrink the interval from 1 to about the precision of a double.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (*vantorel::platform::featurePrintDistance(from, blend(from, to, mid)) < distance)
            lo = mid;
        else
            hi = mid;
    }
    return blend(from, to, (lo + hi) / 2.0);
}

// Sets only the times; the scores and counts keep their defaults until a function under test fills
// them.
ActivitySegment segment(double start, double end) {
    ActivitySegment s;
    s.startTime = start;
    s.endTime = end;
    return s;
}

// One sample a second from 0, so an index and its time are the same number.
std::vector<double> times(int n) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) t.push_back(i);
    return t;
}

}  // namespace

TEST(ShotBoundaries, CutsBetweenDifferentPrintsOnly) {
    // Index 0 always opens a shot and index 2 is the change from bin 1 to bin 9. The change from 9
    // to 20 goes unreported because the missing print lies between them.
    FeaturePrints prints{solid(1), solid(1), solid(9), std::nullopt, solid(20), solid(20)};
    const auto boundaries = UnifiedVisualScannerService::detectShotBoundaries(prints);
    // The missing print at 3 makes no boundary on either side of it.
    EXPECT_EQ(boundaries, (std::set<int>{0, 2}));
}

TEST(ShotBoundaries, NeighboursAtTheCutOffAreOneShot) {
    const auto a = solid(1);
    const auto d = vantorel::platform::featurePrintDistance(a, solid(2));
    ASSERT_TRUE(d);
    EXPECT_GT(*d, UnifiedVisualScannerService::shotBoundaryThreshold);
    EXPECT_EQ(UnifiedVisualScannerService::detectShotBoundaries({a, a}), (std::set<int>{0}));
}

TEST(ShotSegments, ShortVideoMakesOneSegment) {
    // 1.2 s: one sample at 0.
    const FeaturePrints prints{solid(1)};
    // The last shot ends at the video's duration, 1.2, and not at its last sample time, 0.
    auto segments = UnifiedVisualScannerService::buildShotSegments(prints, {0.0}, {0}, 1.2);
    segments = UnifiedVisualScannerService::scoreSegments(segments, prints, {0.0});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_DOUBLE_EQ(segments[0].endTime, 1.2);
    // A single print leaves no pair to compare, so coherence takes the neutral 0.5 and motion 0.
    EXPECT_DOUBLE_EQ(segments[0].coherenceScore, 0.5);
    EXPECT_DOUBLE_EQ(segments[0].motionScore, 0.0);
    EXPECT_DOUBLE_EQ(segments[0].keyframeTime, 0.0);
    // 0.4 s: no segment.
    EXPECT_TRUE(UnifiedVisualScannerService::buildShotSegments(prints, {0.0}, {0}, 0.4).empty());
}

TEST(ShotSegments, KeyframeIsTheMiddleSampleOfTheShot) {
    const FeaturePrints prints(10, solid(1));
    // The first shot holds samples 0 to 3 and the second 4 to 9. With an even number of samples
    // the later of the two middle ones is taken: 2 and 7.
    const auto segments =
        UnifiedVisualScannerService::buildShotSegments(prints, times(10), {0, 4}, 10.0);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[0].endTime, 4.0);
    EXPECT_DOUBLE_EQ(segments[0].keyframeTime, 2.0);
    EXPECT_DOUBLE_EQ(segments[1].keyframeTime, 7.0);
}

TEST(ShotMerging, TableOfCases) {
    struct Case {
        std::vector<std::pair<double, double>> shots;
        std::vector<std::pair<double, int>> expected;  // (end, internal shots)
    };
    // A short first shot joins the one after it, as the 1.5 s one does. A short last shot joins
    // the one before it only if under 1 s: 0.9 s merges, while 1 s stays although it is below the
    // minimum of 2. The count of internal shots grows by one with each merge.
    const std::vector<Case> cases{
        {{{0, 1.5}, {1.5, 4.5}, {4.5, 5.3}}, {{5.3, 2}}},
        {{{0, 3}, {3, 4}}, {{3, 0}, {4, 0}}},
        {{{0, 3}, {3, 3.9}}, {{3.9, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<ActivitySegment> shots;
        for (auto [a, b] : c.shots) shots.push_back(segment(a, b));
        const auto merged = UnifiedVisualScannerService::mergeShortSegments(shots, 2.0);
        ASSERT_EQ(merged.size(), c.expected.size());
        for (std::size_t i = 0; i < merged.size(); ++i) {
            EXPECT_DOUBLE_EQ(merged[i].endTime, c.expected[i].first);
            EXPECT_EQ(merged[i].internalShotCount, c.expected[i].second);
        }
    }
}

// Neighbours more than 0.3 apart lie on either side of a cut.
TEST(ShotBoundaries, ACutIsADistanceAboveThreeTenths) {
    for (const auto& [distance, cut] : {std::pair{0.29, false}, std::pair{0.31, true}}) {
        SCOPED_TRACE(distance);
        const FeaturePrint first = solid(1);
        const FeaturePrint second = printAt(first, distance);
        // Confirms that the search hit the wanted distance; otherwise a wrong print could look
        // like a wrong threshold.
        ASSERT_NEAR(*vantorel::platform::featurePrintDistance(first, second), distance, 1e-6);
        const auto boundaries = UnifiedVisualScannerService::detectShotBoundaries({first, second});
        EXPECT_EQ(boundaries.count(1) == 1, cut);
    }
}

// Motion is measured against the shot boundary (0.3), coherence and
// transformation against 0.45.
TEST(ShotScores, ScoresScaleWithTheirDistances) {
    const FeaturePrint first = solid(1);
    const FeaturePrints prints{first, printAt(first, 0.2)};
    // The expected scores use the measured distance, as the search only approximates 0.2. They
    // come to about 0.67 for motion, 0.56 for coherence and 0.44 for transformation.
    const double d = *vantorel::platform::featurePrintDistance(*prints[0], *prints[1]);
    // The three results are bound by position: coherence, motion, transformation. Swapping two
    // names would still compile.
    const auto [coherence, motion, transformation] =
        UnifiedVisualScannerService::measureSegment(segment(0, 2), prints, times(2));
    EXPECT_NEAR(motion, d / 0.3, 1e-9);
    EXPECT_NEAR(coherence, 1.0 - d / 0.45, 1e-9);
    EXPECT_NEAR(transformation, d / 0.45, 1e-9);
}

TEST(ShotScores, IdenticalPrintsAreFullyCoherentAndStill) {
    const FeaturePrints prints(6, solid(3));
    const auto [coherence, motion, transformation] =
        UnifiedVisualScannerService::measureSegment(segment(0, 6), prints, times(6));
    EXPECT_DOUBLE_EQ(coherence, 1.0);
    EXPECT_DOUBLE_EQ(motion, 0.0);
    EXPECT_DOUBLE_EQ(transformation, 0.0);
}

TEST(ShotScores, ChangingPrintsMoveAndTransform) {
    // Neighbours, and also the first and last print, are 0.5 apart, beyond both 0.3 and 0.45. The
    // raw ratios of about 1.67 and 1.11 are therefore capped at 1, and coherence stops at 0
    // instead of going negative.
    const FeaturePrints prints{solid(1), solid(2), solid(3), solid(4)};
    const auto [coherence, motion, transformation] =
        UnifiedVisualScannerService::measureSegment(segment(0, 4), prints, times(4));
    EXPECT_DOUBLE_EQ(coherence, 0.0);
    EXPECT_DOUBLE_EQ(motion, 1.0);
    EXPECT_DOUBLE_EQ(transformation, 1.0);
}

TEST(ShotRanking, KeepsTheMostCoherentOrderedByStart) {
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 10; ++i) {
        auto s = segment(i * 3, i * 3 + 3);
        // Segments 0, 3, 6 and 9 score at most 0.09, the other six at least 0.31, so keeping six
        // has one right answer.
        s.coherenceScore = (i % 3) * 0.3 + i * 0.01;
        segments.push_back(s);
    }
    const auto kept = UnifiedVisualScannerService::rankByCoherence(segments, 6);
    ASSERT_EQ(kept.size(), 6u);
    // Ranking chooses by score, but the result must be back in time order.
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_LT(kept[i - 1].startTime, kept[i].startTime);
    for (const auto& s : kept) EXPECT_GE(s.coherenceScore, 0.3);
    EXPECT_TRUE(UnifiedVisualScannerService::rankByCoherence(segments, 0).empty());
}

TEST(SaliencyAssembly, HeldValueCoversOddSamples) {
    // Sample 4's saliency failed: seconds 4 and 5 hold 0 before normalising.
    const std::vector<double> t = times(6);
    const std::vector<bool> arrived(6, true);
    // Only even samples carry a value, and each also covers the odd second after it. The largest
    // is 1.0, so normalising changes nothing and the expected numbers can be read off directly.
    std::vector<std::optional<double>> even{0.5, {}, 1.0, {}, std::nullopt, {}};
    const auto saliency = UnifiedVisualScannerService::assembleSaliency(t, arrived, even, 6.0);
    EXPECT_EQ(saliency, (std::vector<double>{0.5, 0.5, 1.0, 1.0, 0.0, 0.0}));
}

TEST(SaliencyAssembly, OneSampleFillsTwoSeconds) {
    // 1.2 s rounds up to two entries, and dividing by the largest value turns 0.25 into 1.0.
    const auto saliency = UnifiedVisualScannerService::assembleSaliency({0.0}, {true}, {0.25}, 1.2);
    EXPECT_EQ(saliency, (std::vector<double>{1.0, 1.0}));
}

TEST(SaliencyWindows, ShortVideoStillGetsAWindow) {
    // The window is cut to the 0.4 s of the video, although its one saliency value stands for a
    // whole second.
    const auto ranges = UnifiedVisualScannerService::scoreWindows({1.0}, 3, {}, 0, 0.4, 30.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].endTime, 0.4);
    EXPECT_DOUBLE_EQ(ranges[0].audioScore, 0.0);
}
