/*
 * Scores a soundtrack second by second for noise-like texture, sudden rises in level and
 * high-frequency content, then judges the track as a whole. analyzeAudio checks the duration,
 * probes the file and reads the samples; computeFeatures does the rest without touching files.
 * Each second gets one spectrum from its opening samples and an onset scan over its full length by
 * detectOnsets. The tracks are normalised and mixed, and the two verdicts are drawn from their
 * averages, with the raw sample level as a last check.
 */
#include "analysis/asmr_audio_analyzer.h"

#include "analysis/analysis_error.h"
#include "analysis/media_pipes.h"
#include "analysis/score_series.h"
#include "platform/sound_classifier.h"

#include <algorithm>
#include <cmath>

namespace vantorel::analysis {

namespace {

constexpr int kBins = ASMRAudioAnalyzer::fftSize / 2;
// One bin spans 22050 / 2048 ≈ 10.77 Hz, so the high band starts at 371 × 10.77 ≈ 3994 Hz.
constexpr int kCrispFirstBin = 371;
constexpr int kOnsetFrame = 512;
constexpr int kOnsetHop = 256;
// Smallest rise in RMS between successive frames, on the sample scale, that must be exceeded to
// count as an onset.
constexpr float kOnsetRise = 0.02f;
// A track whose overall level stays below this RMS (about -60 dB full scale)
// is silent: it carries no music bed, whatever its flat statistics say.
constexpr double kSilentTrackRms = 0.001;

double mean(const std::vector<double>& values) {
    return values.empty() ? 0.0 : meanOf(values, 0, values.size());
}

}  // namespace

ASMRAudioAnalyzer& ASMRAudioAnalyzer::shared() {
    static ASMRAudioAnalyzer instance;
    return instance;
}

ASMRAudioAnalyzer::AudioFeatures ASMRAudioAnalyzer::zeroFeatures(std::size_t count) {
    AudioFeatures features;
    features.textureScore.assign(count, 0.0);
    features.triggerDensity.assign(count, 0.0);
    features.crispnessScore.assign(count, 0.0);
    features.combinedScore.assign(count, 0.0);
    return features;
}

ASMRAudioAnalyzer::AudioFeatures ASMRAudioAnalyzer::analyzeAudio(
    const QString& path, double duration, const core::CancellationToken& token) const {
    // This comes before the probe, so a NaN or infinite length is refused without opening the
    // file, and the casts to a window count further on get a finite number.
    if (!std::isfinite(duration)) {
        throw AnalysisError(
            QStringLiteral("The sound could not be analysed: the video's length is unknown."));
    }
    const MediaInfo info = probeMedia(path, token);
    // The length is rounded down here but up in computeFeatures: 3.7 s gives 3 zeros for a file
    // without sound and 4 windows for one with sound.
    if (!info.hasAudio)
        return zeroFeatures(std::size_t(std::max(1.0, std::floor(std::max(0.0, duration)))));
    const std::vector<float> samples =
        readPcm(path, int(sampleRate), token, std::max(duration, info.duration));
    return computeFeatures(samples, duration);
}

std::pair<std::vector<ASMRAudioAnalyzer::AudioOnsetEvent>, double> ASMRAudioAnalyzer::detectOnsets(
    const float* samples, std::size_t count, double startTime) {
    std::vector<AudioOnsetEvent> onsets;
    if (count <= std::size_t(kOnsetFrame)) return {onsets, 0.0};
    // Starting from zero makes sound that is already present in the first frame count as an onset.
    float previous = 0.0f;
    for (std::size_t offset = 0; offset + kOnsetFrame <= count; offset += kOnsetHop) {
        double sum = 0.0;
        for (int i = 0; i < kOnsetFrame; ++i)
            sum += double(samples[offset + i]) * samples[offset + i];
        const float rms = float(std::sqrt(sum / kOnsetFrame));
        const float rise = std::max(rms - previous, 0.0f);
        if (rise > kOnsetRise) onsets.push_back({startTime + double(offset) / sampleRate, rise});
        previous = rms;
    }
    // The one-second floor keeps a short window from inflating its density. Eight onsets a second
    // reach the maximum, as 8 × 0.125 = 1.
    const double seconds = std::max(double(count) / sampleRate, 1.0);
    return {onsets, std::min(double(onsets.size()) / seconds * 0.125, 1.0)};
}

ASMRAudioAnalyzer::AudioFeatures ASMRAudioAnalyzer::computeFeatures(
    const std::vector<float>& samples, double duration) {
    const std::size_t n = std::size_t(std::max(1.0, std::ceil(std::max(0.0, duration))));
    platform::RealFft fft(fftSize);
    if (!fft.isValid()) return zeroFeatures(n);

    std::vector<double> texture(n, 0.0);
    std::vector<double> trigger(n, 0.0);
    std::vector<double> crispness(n, 0.0);
    std::vector<AudioOnsetEvent> onsets;

    std::vector<float> window(fftSize);
    // A Hann shape scaled so that its mean square is 1 (0.8165² × 1.5 ≈ 1), which keeps the
    // average power of a steady signal unchanged.
    for (int k = 0; k < fftSize; ++k)
        window[k] = float(0.8165 * (1.0 - std::cos(2.0 * M_PI * k / fftSize)));
    std::vector<float> frame(fftSize);
    std::vector<double> spectrum;
    std::vector<double> p(kBins);

    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t start = std::size_t(hopSize) * i;
        const std::size_t end = std::min(samples.size(), start + std::size_t(hopSize));
        // Seconds past the end of the samples keep their zeros. The test also guards the unsigned
        // subtraction below from wrapping.
        if (start >= end) continue;
        const std::size_t count = end - start;
        // Only the first 2048 samples, about 93 ms, of a second enter the spectrum. A shorter last
        // window keeps zero texture and crispness but is still scanned for onsets.
        if (count >= std::size_t(fftSize)) {
            for (int k = 0; k < fftSize; ++k) frame[k] = samples[start + k] * window[k];
            fft.power(frame.data(), spectrum);
            // The packed layout of a real FFT: bin 0 carries DC and Nyquist
            // together; amplitudes are twice the transform's (powers 4 ×).
            p[0] = 4.0 * (spectrum[0] + spectrum[kBins]);
            for (int k = 1; k < kBins; ++k) p[k] = 4.0 * spectrum[std::size_t(k)];

            double logSum = 0.0;
            double total = 0.0;
            double high = 0.0;
            for (int k = 0; k < kBins; ++k) {
                // The floor of −23, close to ln(1e-10), stands in for the logarithm of an empty
                // bin, which would be minus infinity and wipe out the whole average.
                logSum += float(p[k]) > 1e-10f ? std::log(p[k]) : -23.0;
                total += p[k];
                if (k >= kCrispFirstBin) high += p[k];
            }
            const double arithmetic = total / kBins;
            // Geometric over arithmetic mean of the powers: 1 for an even spectrum, near 0 when a
            // few bins hold the energy.
            texture[i] =
                arithmetic > 0.0 ? std::min(std::exp(logSum / kBins) / arithmetic, 1.0) : 0.0;
            // A high-band share of 0.2 gives 0.5; from 0.4 upward the score is 1.
            crispness[i] = total > 0.0 ? std::min(high / total * 2.5, 1.0) : 0.0;
        }
        auto [windowOnsets, density] =
            detectOnsets(samples.data() + start, count, double(start) / sampleRate);
        trigger[i] = density;
        onsets.insert(onsets.end(), windowOnsets.begin(), windowOnsets.end());
    }

    AudioFeatures features;
    // Each track is normalised on its own before mixing, so the weights below, which add up to 1,
    // act on comparable values.
    features.textureScore = normalizeByMax(std::move(texture));
    features.triggerDensity = normalizeByMax(std::move(trigger));
    features.crispnessScore = normalizeByMax(std::move(crispness));
    std::vector<double> combined(n);
    for (std::size_t i = 0; i < n; ++i) {
        combined[i] = 0.35 * features.textureScore[i] + 0.4 * features.triggerDensity[i] +
                      0.25 * features.crispnessScore[i];
    }
    features.combinedScore = normalizeByMax(std::move(combined));
    features.onsetEvents = std::move(onsets);

    const double textureMean = mean(features.textureScore);
    features.isLikelyASMR = textureMean > 0.35 && mean(features.triggerDensity) > 0.25;
    if (textureMean < 0.32 && !features.isLikelyASMR) {
        const double m = mean(features.combinedScore);
        double variance = 0.0;
        for (double v : features.combinedScore) variance += (v - m) * (v - m);
        const double s = std::sqrt(variance / double(n));
        // Spread relative to the mean: a mean of 0.5 with a deviation of 0.2 gives 0.4, steady
        // enough for the 0.55 limit below.
        const double cv = m > 1e-6 ? s / m : 0.0;
        // The level must come from the raw samples, since normalised scores no longer show how
        // loud the track is.
        double energy = 0.0;
        for (float v : samples) energy += double(v) * v;
        const double level = samples.empty() ? 0.0 : std::sqrt(energy / double(samples.size()));
        // Silence is not a music bed: a flat track only counts when it sounds.
        features.isLikelyMusicBed = cv < 0.55 && m > 1e-6 && level >= kSilentTrackRms;
    }
    return features;
}

}  // namespace vantorel::analysis
