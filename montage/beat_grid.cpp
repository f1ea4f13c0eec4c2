#include "montage/beat_grid.h"

#include "analysis/media_pipes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>

namespace vantorel::montage {

namespace {
constexpr size_t kFrame = 1024;
constexpr size_t kHop = 512;
constexpr size_t kBins = kFrame / 2;

double roundHalfAway(double x) {
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// In-place iterative radix-2 FFT of a power-of-two length.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}
}  // namespace

std::vector<float> loadAudioSamples(const QString& path, const core::CancellationToken& token) {
    try {
        return analysis::readPcm(path, kBeatSampleRate, token);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

namespace BeatAnalysis {

std::vector<float> spectralFluxEnvelope(const std::vector<float>& samples) {
    std::vector<float> envelope;
    if (samples.size() < kFrame) return envelope;
    std::vector<double> window(kFrame);
    for (size_t n = 0; n < kFrame; ++n)
        window[n] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(n) / double(kFrame)));
    std::vector<std::complex<double>> spectrum(kFrame);
    std::vector<double> magnitude(kBins), previous(kBins);
    bool first = true;
    for (size_t start = 0; start + kFrame <= samples.size(); start += kHop) {
        for (size_t n = 0; n < kFrame; ++n) spectrum[n] = samples[start + n] * window[n];
        fft(spectrum);
        // The packed half spectrum: the first bin carries the DC and Nyquist
        // terms together, the others one complex value each.
        magnitude[0] = std::hypot(spectrum[0].real(), spectrum[kBins].real());
        for (size_t k = 1; k < kBins; ++k) magnitude[k] = std::abs(spectrum[k]);
        if (!first) {
            double flux = 0.0;
            for (size_t k = 0; k < kBins; ++k)
                if (magnitude[k] > previous[k]) flux += magnitude[k] - previous[k];
            envelope.push_back(float(flux));
        }
        first = false;
        std::swap(magnitude, previous);
    }
    return envelope;
}

std::vector<double> pickOnsets(const std::vector<float>& e, double fps) {
    std::vector<double> onsets;
    const size_t n = e.size();
    if (n < 3) return onsets;
    std::vector<float> s = e;
    if (n >= 5)
        for (size_t i = 0; i + 5 <= n; ++i)
            s[i + 2] = (e[i] + e[i + 1] + e[i + 2] + e[i + 3] + e[i + 4]) / 5.0f;
    float mean = 0.0f;
    for (float v : s) mean += v;
    mean /= float(n);
    float variance = 0.0f;
    for (float v : s) variance += (v - mean) * (v - mean);
    variance /= float(n);
    const float threshold = mean + 1.15f * std::sqrt(std::max(0.0f, variance));
    long gap = long(std::floor(0.2 * fps));
    if (gap < 2) gap = 1;
    long last = -gap;
    for (size_t j = 1; j + 1 < n; ++j) {
        if (s[j] > threshold && s[j] >= s[j - 1] && s[j] >= s[j + 1] && long(j) - last >= gap) {
            onsets.push_back(double(j + 1) / fps);
            last = long(j);
        }
    }
    return onsets;
}

double estimateTempo(const std::vector<float>& e, double fps) {
    const size_t n = e.size();
    if (n <= 8 || fps <= 1.0) return 0.0;
    double mean = 0.0;
    for (float v : e) mean += v;
    mean /= double(n);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = float(e[i] - mean);
    const double perMinute = 60.0 * fps;
    long shortest = long(std::floor(perMinute / 180.0));
    if (shortest < 2) shortest = 1;
    const long longest = std::min(long(n) - 2, long(std::ceil(perMinute / 70.0)));
    if (shortest >= longest) return 0.0;
    long bestLag = shortest;
    float best = -FLT_MAX;
    for (long lag = shortest; lag <= longest; ++lag) {
        if (long(n) - lag < 5) continue;
        float r = 0.0f;
        for (size_t i = 0; i + size_t(lag) < n; ++i) r += x[i] * x[i + size_t(lag)];
        if (r > best) best = r, bestLag = lag;
    }
    const double tempo = perMinute / double(bestLag);
    if (tempo < 70.0) return std::min(2.0 * tempo, 180.0);
    if (tempo > 180.0) return std::max(tempo / 2.0, 70.0);
    return tempo;
}

double estimateAnchor(const std::vector<double>& onsets, double period) {
    if (onsets.empty()) return 0.0;
    if (period <= 0.05 || onsets.size() == 1) return onsets.front();
    const double tolerance = std::min(0.2 * period, 0.08);
    double best = onsets.front();
    int bestCount = -1;
    for (double c : onsets) {
        int count = 0;
        for (double o : onsets)
            if (std::abs(o - (c + period * roundHalfAway((o - c) / period))) <= tolerance) ++count;
        if (count > bestCount) best = c, bestCount = count;
    }
    return best;
}

}  // namespace BeatAnalysis

MontageBeatGrid detectBeatGrid(const std::vector<float>& samples, int sampleRate) {
    using namespace BeatAnalysis;
    MontageBeatGrid grid;
    if (sampleRate <= 0) return grid;
    const std::vector<float> envelope = spectralFluxEnvelope(samples);
    if (envelope.empty()) return grid;
    const double fps = double(sampleRate) / double(kHop);
    grid.onsets = pickOnsets(envelope, fps);
    grid.bpm = estimateTempo(envelope, fps);
    grid.anchor = estimateAnchor(grid.onsets, grid.bpm > 1.0 ? 60.0 / grid.bpm : 0.5);
    return grid;
}

}  // namespace vantorel::montage
