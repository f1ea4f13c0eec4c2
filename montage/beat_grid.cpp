#include "montage/beat_grid.h"

#include "analysis/media_pipes.h"
#include "montage/montage_logging.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantorel::montage {

namespace {
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
constexpr double kMinOnsetGap = 0.2;
// Below this mean square the sound counts as silence (about −60 dBFS).
constexpr double kSilentMeanSquare = 1e-6;

double roundHalfAway(double x) {
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Seconds between beats from aubio's beat times: the median gap, then a
// least-squares fit of the beats to their lattice positions. 0 when the beats
// do not keep a pulse.
double beatPeriod(const std::vector<double>& beats) {
    if (beats.size() < 4) return 0.0;
    std::vector<double> gaps;
    for (size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
    const double rough = median(gaps);
    if (rough <= 0.0) return 0.0;
    // Fit time = a + k × period over the beats that sit near the lattice.
    double sk = 0, st = 0, skk = 0, skt = 0;
    int n = 0;
    for (double b : beats) {
        const double k = std::round((b - beats.front()) / rough);
        const double off = b - (beats.front() + k * rough);
        if (std::abs(off) > 0.25 * rough) continue;
        sk += k, st += b, skk += k * k, skt += k * b, ++n;
    }
    if (n < 4) return 0.0;
    const double denom = n * skk - sk * sk;
    if (denom <= 0.0) return rough;
    return (n * skt - sk * st) / denom;
}

// Least-squares fit of the marks near the lattice to time = a + k × period,
// twice; the tempo and the anchor (the fitted lattice point at the first mark
// on it) follow the fit, so the lattice does not drift over a long song.
void refineLattice(const std::vector<double>& marks, MontageBeatGrid& grid) {
    double p = 60.0 / grid.bpm, a = grid.anchor;
    for (int pass = 0; pass < 2; ++pass) {
        double sk = 0, st = 0, skk = 0, skt = 0;
        int n = 0;
        double firstK = 0;
        for (double m : marks) {
            const double k = std::round((m - a) / p);
            if (std::abs(m - (a + k * p)) > 0.2 * p) continue;
            if (n == 0) firstK = k;
            sk += k, st += m, skk += k * k, skt += k * m, ++n;
        }
        const double denom = n * skk - sk * sk;
        if (n < 4 || denom <= 0.0) return;
        const double fittedP = (n * skt - sk * st) / denom;
        const double fittedA = (st - fittedP * sk) / n;
        if (!(fittedP > 0.0) || std::abs(fittedP - p) > 0.05 * p) return;
        p = fittedP;
        a = fittedA + firstK * fittedP;
    }
    grid.bpm = 60.0 / p;
    grid.anchor = std::max(0.0, a);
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

double foldTempo(double bpm) {
    if (!(bpm > 0.0) || !std::isfinite(bpm)) return 0.0;
    while (bpm < 70.0) bpm *= 2.0;
    while (bpm > 180.0) bpm /= 2.0;
    return bpm;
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

MontageBeatGrid detectBeatGrid(const std::vector<float>& samples, int sampleRate) {
    MontageBeatGrid grid;
    if (samples.size() < kWindow || sampleRate <= 0) return grid;
    const double meanSquare =
        std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0) /
        double(samples.size());
    if (meanSquare < kSilentMeanSquare) return grid;  // silence has no beat

    aubio_tempo_t* tempo = new_aubio_tempo("default", kWindow, kHop, uint_t(sampleRate));
    aubio_onset_t* onset = new_aubio_onset("default", kWindow, kHop, uint_t(sampleRate));
    fvec_t* in = new_fvec(kHop);
    fvec_t* tempoOut = new_fvec(2);
    fvec_t* onsetOut = new_fvec(1);
    if (!tempo || !onset || !in || !tempoOut || !onsetOut) {
        if (tempo) del_aubio_tempo(tempo);
        if (onset) del_aubio_onset(onset);
        if (in) del_fvec(in);
        if (tempoOut) del_fvec(tempoOut);
        if (onsetOut) del_fvec(onsetOut);
        return grid;
    }
    aubio_onset_set_minioi_s(onset, smpl_t(kMinOnsetGap));
    aubio_onset_set_silence(onset, -60.0f);
    aubio_tempo_set_silence(tempo, -60.0f);

    std::vector<double> beats;
    for (size_t start = 0; start + kHop <= samples.size(); start += kHop) {
        std::copy_n(samples.data() + start, kHop, in->data);
        aubio_tempo_do(tempo, in, tempoOut);
        if (tempoOut->data[0] != 0) beats.push_back(aubio_tempo_get_last_s(tempo));
        aubio_onset_do(onset, in, onsetOut);
        if (onsetOut->data[0] != 0) {
            const double t = std::max(0.0, double(aubio_onset_get_last_s(onset)));
            if (grid.onsets.empty() || t - grid.onsets.back() >= kMinOnsetGap)
                grid.onsets.push_back(t);
        }
    }
    del_aubio_tempo(tempo);
    del_aubio_onset(onset);
    del_fvec(in);
    del_fvec(tempoOut);
    del_fvec(onsetOut);

    // aubio's beat tracker needs a few bars to lock on; when it gives too few
    // beats, the onsets' own spacing gives the pulse.
    double period = beatPeriod(beats);
    if (period <= 0.0) period = beatPeriod(grid.onsets);
    grid.bpm = period > 0.0 ? foldTempo(60.0 / period) : 0.0;
    // The lattice is anchored on the onsets; without onsets, on the beats.
    const std::vector<double>& marks = grid.onsets.empty() ? beats : grid.onsets;
    const double latticePeriod = grid.bpm > 0.0 ? 60.0 / grid.bpm : 0.5;
    grid.anchor = estimateAnchor(marks, latticePeriod);
    if (grid.bpm > 0.0) refineLattice(marks, grid);
    qCInfo(lcMontage).noquote() << QStringLiteral("[MontageComposer] Beat grid: %1 onsets, %2 BPM")
                                       .arg(grid.onsets.size())
                                       .arg(grid.bpm, 0, 'f', 2);
    return grid;
}

}  // namespace vantorel::montage
