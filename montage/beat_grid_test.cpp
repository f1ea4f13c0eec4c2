// Onsets, tempo and anchor of generated songs (click tracks at known tempi
// over changing chords, silence) and of small hand-made flux envelopes; the
// composer attaches the grid without moving a cut.

#include "montage/beat_grid.h"
#include "montage/montage_composer.h"
#include "montage/montage_test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace vantorel::montage;
namespace ts = vantorel::montage::testsupport;

namespace {

constexpr double kFps = double(kBeatSampleRate) / 512.0;

// Seconds from the nearest click to `t`; negative before it.
double fromClick(double t, double offset, double period) {
    return t - (offset + period * std::round((t - offset) / period));
}

// A flux onset is stamped with the start of its 1024-sample frame and the
// smoothing takes the first frame of a flat peak, so it comes up to about
// 0.1 s before the click that made it, never after.
bool onAClick(double t, double offset, double period) {
    const double d = fromClick(t, offset, period);
    return d >= -0.1 && d <= 512.0 / kBeatSampleRate;
}

TEST(BeatGrid, FindsTheTempoOnsetsAndAnchorOfClickTracks) {
    struct Case {
        double bpm;
        double offset;
    };
    const Case cases[] = {{120.0, 0.25}, {96.0, 0.0}, {140.0, 0.4}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        const QString song = ts::makeClickSong(dir.filePath(QStringLiteral("s%1.m4a").arg(c.bpm)),
                                               c.bpm, 16.0, c.offset);
        ASSERT_FALSE(song.isEmpty());
        const auto samples = loadAudioSamples(song);
        ASSERT_NEAR(double(samples.size()) / kBeatSampleRate, 16.0, 0.2);
        const MontageBeatGrid grid = detectBeatGrid(samples, kBeatSampleRate);
        // The tempo is a whole number of flux frames per beat (or per two
        // beats, doubled): the beat's length is within one frame of the
        // clicks' spacing.
        ASSERT_GT(grid.bpm, 0.0);
        const double period = 60.0 / c.bpm;
        EXPECT_LE(std::abs(60.0 / grid.bpm - period), 1.0 / kFps) << grid.bpm;
        const double lag = 60.0 * kFps / grid.bpm;
        EXPECT_TRUE(std::abs(lag - std::round(lag)) < 1e-9 ||
                    std::abs(2 * lag - std::round(2 * lag)) < 1e-9)
            << lag;
        // Most clicks give an onset, and every onset sits on a click.
        EXPECT_GE(grid.onsets.size(), size_t(0.75 * (16.0 - c.offset) / period));
        for (double onset : grid.onsets) EXPECT_TRUE(onAClick(onset, c.offset, period)) << onset;
        EXPECT_TRUE(std::is_sorted(grid.onsets.begin(), grid.onsets.end()));
        // The anchor is itself an onset, on a click.
        EXPECT_NE(std::find(grid.onsets.begin(), grid.onsets.end(), grid.anchor),
                  grid.onsets.end());
        EXPECT_TRUE(onAClick(grid.anchor, c.offset, period)) << grid.anchor;
        EXPECT_FALSE(grid.isLikelyMusic);
    }
}

// Silence long enough to measure still yields the shortest lag's tempo,
// folded: 2583.984375 / 14 / 2 BPM, with no onsets and the anchor at 0.
TEST(BeatGrid, SilenceHasTheShortestLagsTempoAndTooLittleSoundHasNone) {
    QTemporaryDir dir;
    const QString silence = ts::makeSilence(dir.filePath("silence.wav"), 8.0);
    ASSERT_FALSE(silence.isEmpty());
    const auto silent = loadAudioSamples(silence);
    ASSERT_FALSE(silent.empty());
    EXPECT_EQ(detectBeatGrid(silent, kBeatSampleRate),
              (MontageBeatGrid{{}, 92.28515625, 0.0, std::nullopt}));
    EXPECT_EQ(detectBeatGrid(std::vector<float>(20 * 512, 0.0f), kBeatSampleRate).bpm, 92.28515625);

    const struct {
        const char* what;
        std::vector<float> samples;
    } none[] = {{"1023 samples", std::vector<float>(1023, 0.5f)},
                {"one frame", std::vector<float>(1024, 0.5f)},
                {"nine frames", std::vector<float>(1024 + 8 * 512, 0.5f)},
                {"missing file", loadAudioSamples(dir.filePath("missing.m4a"))}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detectBeatGrid(c.samples, kBeatSampleRate),
                  (MontageBeatGrid{{}, 0.0, 0.0, std::nullopt}));
    }
    EXPECT_TRUE(BeatAnalysis::spectralFluxEnvelope(std::vector<float>(1023, 0.5f)).empty());
    EXPECT_TRUE(BeatAnalysis::spectralFluxEnvelope(std::vector<float>(1024, 0.5f)).empty());
    EXPECT_EQ(BeatAnalysis::spectralFluxEnvelope(std::vector<float>(1024 + 3 * 512, 0.5f)).size(),
              3u);
}

TEST(BeatGrid, TempoIsTheStrongestLagBetween14And37Frames) {
    const auto pulses = [](size_t n, size_t every) {
        std::vector<float> e(n, 0.0f);
        for (size_t i = 0; i < n; i += every) e[i] = 1.0f;
        return e;
    };
    const struct {
        const char* what;
        std::vector<float> envelope;
        double bpm;
    } cases[] = {
        {"8 values", pulses(8, 2), 0.0},
        {"16 values: lag 14 is not below n - 2", pulses(16, 3), 0.0},
        {"every 20 frames", pulses(400, 20), 60.0 * kFps / 20.0},
        {"every 37 frames, doubled", pulses(400, 37), 2.0 * 60.0 * kFps / 37.0},
        {"every 14 frames, halved", pulses(400, 14), 60.0 * kFps / 14.0 / 2.0},
        {"flat: ties keep lag 14", std::vector<float>(100, 0.3f), 60.0 * kFps / 14.0 / 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(BeatAnalysis::estimateTempo(c.envelope, kFps), c.bpm);
    }
    EXPECT_NEAR(60.0 * kFps / 20.0, 129.199, 1e-3);
    EXPECT_NEAR(2.0 * 60.0 * kFps / 37.0, 139.675, 1e-3);
}

TEST(BeatGrid, OnsetsArePeaksAboveTheThresholdAtLeastEightFramesApart) {
    // Two bumps whose smoothed peaks fall `gap` frames apart.
    const auto twoBumps = [](size_t gap) {
        std::vector<float> e(80, 0.0f);
        const float bump[] = {1, 3, 6, 10, 6, 3, 1};
        for (size_t centre : {size_t(20), size_t(20 + gap)})
            for (int k = -3; k <= 3; ++k) e[centre + k] = std::max(e[centre + k], bump[k + 3]);
        return e;
    };
    const struct {
        size_t gap;
        std::vector<double> onsets;
    } cases[] = {
        {7, {21.0 / kFps}}, {8, {21.0 / kFps, 29.0 / kFps}}, {12, {21.0 / kFps, 33.0 / kFps}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        const auto onsets = BeatAnalysis::pickOnsets(twoBumps(c.gap), kFps);
        ASSERT_EQ(onsets.size(), c.onsets.size());
        for (size_t i = 0; i < onsets.size(); ++i) EXPECT_DOUBLE_EQ(onsets[i], c.onsets[i]);
    }
    EXPECT_TRUE(BeatAnalysis::pickOnsets({5.0f, 9.0f}, kFps).empty());
    EXPECT_TRUE(BeatAnalysis::pickOnsets(std::vector<float>(40, 0.0f), kFps).empty());
}

TEST(BeatGrid, AnchorIsTheOnsetWithTheMostOnsetsOnItsLattice) {
    const struct {
        std::vector<double> onsets;
        double period;
        double anchor;
    } cases[] = {{{0.5, 1.0, 1.52, 2.3}, 0.5, 0.5},
                 {{0.1, 0.73, 1.23, 1.73}, 0.5, 0.73},
                 {{}, 0.5, 0.0},
                 {{0.9}, 0.5, 0.9},
                 {{0.3, 0.7, 1.1}, 0.05, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onsets.size());
        EXPECT_DOUBLE_EQ(BeatAnalysis::estimateAnchor(c.onsets, c.period), c.anchor);
    }
}

// The song's grid is information: a composed plan keeps every segment as the
// analysis made it.
TEST(BeatGrid, ComposingWithASongKeepsEveryCutPoint) {
    QTemporaryDir dir;
    // A song file without an extension: its private copy is an .m4a.
    ASSERT_FALSE(ts::makeClickSong(dir.filePath("track.m4a"), 120.0, 6.0, 0.25).isEmpty());
    const QString song = dir.filePath("track");
    ASSERT_TRUE(QFile::rename(dir.filePath("track.m4a"), song));
    MontageComposeOutcome outcome;
    const auto seg = [](double s, double e, Transition in) {
        return MontageSegment{QUuid::createUuid(), s, e, in, Transition::hardCut, {}, 0.5};
    };
    outcome.plan.segments = {
        seg(10, 14.1, Transition::hardCut), seg(30, 33.0, Transition::crossFade),
        seg(50, 50.3, Transition::hardCut), seg(70, 75, Transition::fadeBlack)};
    const auto before = outcome.plan.segments;
    const MontageComposeOutcome composed = MontageComposer::compose(
        outcome, song, [](const QString&) { return std::optional<bool>(true); });
    ASSERT_TRUE(composed.plan.beatGrid);
    EXPECT_GT(composed.plan.beatGrid->bpm, 0.0);
    EXPECT_EQ(composed.plan.beatGrid->isLikelyMusic, std::optional<bool>(true));
    ASSERT_TRUE(composed.plan.songFilePath);
    EXPECT_TRUE(QFileInfo(*composed.plan.songFilePath).fileName().endsWith(".m4a"));
    ASSERT_EQ(composed.plan.segments.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(composed.plan.segments[i].id, before[i].id);
        EXPECT_EQ(composed.plan.segments[i].sourceStart, before[i].sourceStart);
        EXPECT_EQ(composed.plan.segments[i].sourceEnd, before[i].sourceEnd);
    }
    QFile::remove(*composed.plan.songFilePath);
}

}  // namespace
