/*
 * Runs the analysis on generated tones, noise and silence, so no media file is needed. The cases
 * cover window counts, the smallest input that yields an onset, a partial last second and both
 * verdicts; the noise uses fixed seeds so that each run sees the same samples.
 */
#include "analysis/asmr_audio_analyzer.h"
#include "analysis/analysis_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using vantorel::analysis::ASMRAudioAnalyzer;

namespace {
constexpr int kRate = 22050;

// The steady level matters: after the first frame the RMS hardly changes, so a tone adds no
// further onsets within a second.
std::vector<float> tone(double seconds, double amplitude = 0.3, double hz = 330.0) {
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / kRate));
    return s;
}
}  // namespace

TEST(QuietAudio, WindowCountFollowsTheDuration) {
    EXPECT_EQ(ASMRAudioAnalyzer::computeFeatures(tone(3.7), 3.7).combinedScore.size(), 4u);
    EXPECT_EQ(ASMRAudioAnalyzer::computeFeatures(tone(0.5), 0.5).combinedScore.size(), 1u);
    // Seconds past the samples stay zero.
    const auto longer = ASMRAudioAnalyzer::computeFeatures(tone(2.0), 5.0);
    ASSERT_EQ(longer.triggerDensity.size(), 5u);
    EXPECT_DOUBLE_EQ(longer.triggerDensity[4], 0.0);
}

TEST(QuietAudio, OnsetFramesAndDensity) {
    // 513 samples are the shortest input that is scanned; exactly one 512-sample frame fits, and
    // 512 are turned away.
    const std::vector<float> loud(513, 0.5f);
    EXPECT_TRUE(ASMRAudioAnalyzer::detectOnsets(loud.data(), 512, 0.0).first.empty());
    const auto [onsets, density] = ASMRAudioAnalyzer::detectOnsets(loud.data(), 513, 2.0);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_DOUBLE_EQ(onsets[0].time, 2.0);
    // The RMS of a constant 0.5 is 0.5, and the frame before the first counts as 0.
    EXPECT_NEAR(onsets[0].flux, 0.5f, 1e-6);
    EXPECT_DOUBLE_EQ(density, 0.125);
}

// Each second is scanned separately with its previous level reset to zero, so an unbroken tone
// yields an onset at 0, 1 and 2 s.
TEST(QuietAudio, SteadySoundHasOneOnsetPerSecond) {
    const auto features = ASMRAudioAnalyzer::computeFeatures(tone(3.0), 3.0);
    ASSERT_EQ(features.onsetEvents.size(), 3u);
    EXPECT_DOUBLE_EQ(features.onsetEvents[1].time, 1.0);
    EXPECT_DOUBLE_EQ(features.onsetEvents[2].time, 2.0);
}

TEST(QuietAudio, PartialLastSecond) {
    // 2 s plus 1000 samples: no spectrum in the last window, but onsets.
    auto samples = tone(2.0);
    // 1000 samples are too few for the 2048-point spectrum but enough for a 512-sample onset
    // frame.
    samples.resize(samples.size() + 1000, 0.3f);
    const auto features = ASMRAudioAnalyzer::computeFeatures(samples, 2.05);
    ASSERT_EQ(features.textureScore.size(), 3u);
    EXPECT_DOUBLE_EQ(features.textureScore[2], 0.0);
    EXPECT_DOUBLE_EQ(features.crispnessScore[2], 0.0);
    EXPECT_GT(features.triggerDensity[2], 0.0);
}

TEST(QuietAudio, SilenceIsNeitherQuietContentNorAMusicBed) {
    const std::vector<float> silence(std::size_t(3 * kRate), 0.0f);
    const auto features = ASMRAudioAnalyzer::computeFeatures(silence, 3.0);
    // Normalising an all-zero track has to give zeros, not the NaN of a division by zero.
    EXPECT_EQ(features.combinedScore, std::vector<double>(3, 0.0));
    EXPECT_FALSE(features.isLikelyASMR);
    EXPECT_FALSE(features.isLikelyMusicBed);
    EXPECT_TRUE(features.onsetEvents.empty());
}

TEST(QuietAudio, SteadyToneAfterANoisyStartIsAMusicBed) {
    auto samples = tone(10.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    // The noisy first second sets the texture maximum. The tone's seconds shrink against it, which
    // brings the mean texture below 0.32, where the music bed test begins.
    for (int i = 0; i < kRate; ++i) samples[std::size_t(i)] = noise(random);
    const auto features = ASMRAudioAnalyzer::computeFeatures(samples, 10.0);
    EXPECT_DOUBLE_EQ(features.textureScore[0], 1.0);
    EXPECT_LT(features.textureScore[5], 0.1);
    EXPECT_FALSE(features.isLikelyASMR);
    EXPECT_TRUE(features.isLikelyMusicBed);
}

TEST(QuietAudio, DenseNoisyTriggersReadAsQuietContent) {
    // Noise bursts 16 times a second with a quiet noise floor between.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(std::size_t(6 * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A burst fills 300 of every 1378 samples. The gap is long enough for a whole quiet frame,
        // so each burst is a new rise, and 16 a second push the density to its cap of 1.
        const bool burst = (i % (kRate / 16)) < 300;
        samples[i] = noise(random) * (burst ? 0.6f : 0.01f);
    }
    const auto features = ASMRAudioAnalyzer::computeFeatures(samples, 6.0);
    EXPECT_TRUE(features.isLikelyASMR);
    EXPECT_FALSE(features.isLikelyMusicBed);
}

TEST(QuietAudio, UnknownDurationIsRefused) {
    // The file need not exist, because the duration is rejected first.
    EXPECT_THROW(ASMRAudioAnalyzer::shared().analyzeAudio(QStringLiteral("any.mp4"), std::nan("")),
                 vantorel::analysis::AnalysisError);
    EXPECT_THROW(ASMRAudioAnalyzer::shared().analyzeAudio(QStringLiteral("any.mp4"), INFINITY),
                 vantorel::analysis::AnalysisError);
}
