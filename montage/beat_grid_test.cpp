// Tempo and beats of generated songs: click tracks at known tempi over
// changing chords, and silence.

#include "montage/beat_grid.h"
#include "montage/montage_composer.h"
#include "montage/montage_test_support.h"
#include "montage/montage_timeline.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace vantorel::montage;
namespace ts = vantorel::montage::testsupport;

namespace {

TEST(BeatGrid, FindsTheTempoAndALatticeOnTheClicks) {
    struct Case {
        double bpm;
        double offset;
    };
    const Case cases[] = {{120.0, 0.25}, {96.0, 0.0}, {140.0, 0.4}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString song = ts::makeClickSong(dir.filePath(QStringLiteral("s%1.m4a").arg(c.bpm)),
                                               c.bpm, 16.0, c.offset);
        ASSERT_FALSE(song.isEmpty());
        const auto samples = loadAudioSamples(song);
        ASSERT_NEAR(double(samples.size()) / kBeatSampleRate, 16.0, 0.2);
        const MontageBeatGrid grid = detectBeatGrid(samples, kBeatSampleRate);
        EXPECT_NEAR(grid.bpm, c.bpm, 1.5) << c.bpm;
        const double period = 60.0 / c.bpm;
        // Each lattice beat over the song lies within one frame of a click.
        for (double t = 2.0; t < 15.0; t += period) {
            const double beat = grid.nearestBeat(t);
            const double k = std::round((beat - c.offset) / period);
            EXPECT_LE(std::abs(beat - (c.offset + k * period)), 1.0 / 30.0)
                << c.bpm << " BPM near " << t;
        }
        EXPECT_GE(grid.onsets.size(), size_t(12 * c.bpm / 60.0));
    }
}

TEST(BeatGrid, SilenceAndShortOrMissingSoundHaveNoTempo) {
    QTemporaryDir dir;
    const QString silence = ts::makeSilence(dir.filePath("silence.wav"), 8.0);
    ASSERT_FALSE(silence.isEmpty());
    const std::vector<std::vector<float>> inputs = {
        loadAudioSamples(silence), std::vector<float>(1023, 0.5f), std::vector<float>(1024, 0.0f),
        loadAudioSamples(dir.filePath("missing.m4a"))};
    for (const auto& samples : inputs) {
        const MontageBeatGrid grid = detectBeatGrid(samples, kBeatSampleRate);
        EXPECT_EQ(grid, (MontageBeatGrid{{}, 0.0, 0.0, std::nullopt})) << samples.size();
    }
}

TEST(BeatGrid, AnchorIsTheOnsetWithTheMostOnsetsOnItsLattice) {
    EXPECT_DOUBLE_EQ(estimateAnchor({0.5, 1.0, 1.52, 2.3}, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(estimateAnchor({0.1, 0.73, 1.23, 1.73}, 0.5), 0.73);
    EXPECT_DOUBLE_EQ(estimateAnchor({}, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(estimateAnchor({0.9}, 0.5), 0.9);
    EXPECT_DOUBLE_EQ(foldTempo(60.0), 120.0);
    EXPECT_DOUBLE_EQ(foldTempo(200.0), 100.0);
    EXPECT_DOUBLE_EQ(foldTempo(0.0), 0.0);
}

TEST(BeatGrid, AlignedCutsLandOnBeatsAndNeverGrowASegmentByABeat) {
    MontagePlan plan;
    plan.beatGrid = MontageBeatGrid{{0.2}, 100.0, 0.2, true};  // period 0.6
    const auto seg = [](double s, double e, Transition in) {
        return MontageSegment{QUuid::createUuid(), s, e, in, Transition::hardCut, {}, 0.5};
    };
    plan.segments = {seg(10, 14.1, Transition::hardCut), seg(30, 33.0, Transition::crossFade),
                     seg(50, 50.3, Transition::hardCut), seg(70, 75, Transition::fadeBlack)};
    const auto original = plan.segments;
    const MontagePlan aligned = MontageComposer::alignCutsToBeats(plan, 30.0);
    const auto layout = MontageTimeline::layout(aligned.segments);
    for (size_t j = 1; j < layout.segments.size(); ++j) {
        const double cut = layout.segments[j].montageStart;
        EXPECT_LE(std::abs(cut - aligned.beatGrid->nearestBeat(cut)), 0.5 / 30.0 + 1e-9) << j;
    }
    for (size_t j = 0; j < original.size(); ++j) {
        const double before = original[j].sourceEnd - original[j].sourceStart;
        const double after = aligned.segments[j].sourceEnd - aligned.segments[j].sourceStart;
        EXPECT_EQ(aligned.segments[j].sourceStart, original[j].sourceStart);
        EXPECT_EQ(aligned.segments[j].id, original[j].id);
        if (before >= 0.6 + 0.5) {
            EXPECT_LE(after, before + 1e-9) << j;
        }
        EXPECT_LT(std::abs(after - before), 0.6 + 0.5 + 1.0 / 30.0) << j;  // a beat and a blend
    }
    plan.beatGrid->bpm = 0;  // no tempo: nothing moves
    EXPECT_EQ(MontageComposer::alignCutsToBeats(plan, 30.0).segments[0].sourceEnd, 14.1);
}

}  // namespace
