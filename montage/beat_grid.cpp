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

// The median gap between consecutive marks: a first guess of the pulse that
// fitLattice refines. 0 with fewer than four marks.
double beatPeriod(const std::vector<double>& marks) {
    if (marks.size() < 4) return 0.0;
    std::vector<double> gaps;
    for (size_t i = 1; i < marks.size(); ++i) gaps.push_back(marks[i] - marks[i - 1]);
    return std::max(0.0, median(gaps));
}

struct Lattice {
    double period = 0.0;
    double anchor = 0.0;
    int hits = 0;
};

// Fits time = anchor + k × period to the marks that sit near the lattice,
// over a window that starts 8 s around the first anchor and doubles until it
// holds every mark, so a period that starts a little off is corrected before
// the error adds up. `hits` counts the marks on the final lattice.
Lattice fitLattice(const std::vector<double>& marks, double period, double anchor) {
    if (marks.empty() || period <= 0.0) return {};
    Lattice l{period, anchor, 0};
    const double span = marks.back() - marks.front();
    for (double window = 8.0;; window *= 2.0) {
        double sk = 0, st = 0, skk = 0, skt = 0;
        int n = 0;
        for (double m : marks) {
            if (std::abs(m - anchor) > window) continue;
            const double k = std::round((m - l.anchor) / l.period);
            if (std::abs(m - (l.anchor + k * l.period)) > 0.2 * l.period) continue;
            sk += k, st += m, skk += k * k, skt += k * m, ++n;
        }
        const double denom = n * skk - sk * sk;
        if (n >= 4 && denom > 0.0) {
            const double p = (n * skt - sk * st) / denom;
            if (p > 0.0 && std::abs(p - l.period) <= 0.1 * l.period) {
                l.anchor = (st - p * sk) / n;
                l.period = p;
            }
        }
        if (window > span) break;
    }
    const double tolerance = std::min(0.2 * l.period, 0.08);
    for (double m : marks)
        if (std::abs(m - (l.anchor + l.period * std::round((m - l.anchor) / l.period))) <=
            tolerance)
            ++l.hits;
    return l;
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
    // aubio moves onsets back by 4.3 hops to undo its peak-picking delay; on
    // sharp attacks that lands about 30 ms early. Three hops put them on the attack.
    aubio_onset_set_delay(onset, 3 * kHop);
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

    // Candidate pulses: aubio's beats, and the onsets' own spacing (aubio's
    // tracker needs a few bars to lock on and may settle on a near multiple).
    // Each is folded into 70…180 BPM and fitted to the marks; the lattice that
    // holds the most marks wins.
    const std::vector<double>& marks = grid.onsets.empty() ? beats : grid.onsets;
    Lattice best;
    for (double period : {beatPeriod(beats), beatPeriod(grid.onsets)}) {
        if (period <= 0.0) continue;
        const double folded = 60.0 / foldTempo(60.0 / period);
        const Lattice l = fitLattice(marks, folded, estimateAnchor(marks, folded));
        if (l.hits > best.hits) best = l;
    }
    if (best.period > 0.0 && best.hits >= 4) {
        grid.bpm = 60.0 / best.period;
        // The first mark on the lattice anchors it.
        const double tolerance = std::min(0.2 * best.period, 0.08);
        grid.anchor = best.anchor;
        for (double m : marks) {
            const double k = std::round((m - best.anchor) / best.period);
            if (std::abs(m - (best.anchor + k * best.period)) <= tolerance) {
                grid.anchor = std::max(0.0, best.anchor + k * best.period);
                break;
            }
        }
    } else {
        grid.anchor = estimateAnchor(marks, 0.5);
    }
    qCInfo(lcMontage).noquote() << QStringLiteral("[MontageComposer] Beat grid: %1 onsets, %2 BPM")
                                       .arg(grid.onsets.size())
                                       .arg(grid.bpm, 0, 'f', 2);
    return grid;
}

}  // namespace vantorel::montage
