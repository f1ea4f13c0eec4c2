#pragma once

#include "core/cancellation.h"
#include "montage/montage_plan.h"

#include <QString>

#include <vector>

// The beat analysis of a soundtrack: onsets picked from the spectral flux,
// the tempo from the flux's autocorrelation and the onset the beat lattice is
// best aligned on. The grid is information for the plan; no cut moves with it.
namespace vantorel::montage {

inline constexpr int kBeatSampleRate = 22050;

// The first audio stream of a media file as mono floats at 22 050 Hz. Never
// fails: an unreadable file or one without sound gives no samples.
std::vector<float> loadAudioSamples(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());

// Onsets (ascending), tempo in 70…180 BPM (0 when the sound is too short to
// measure one) and the anchor onset. `isLikelyMusic` is left absent.
MontageBeatGrid detectBeatGrid(const std::vector<float>& samples, int sampleRate);

// The steps of detectBeatGrid, each usable on its own.
namespace BeatAnalysis {

// Positive spectral change between 1024-sample Hann frames 512 samples
// apart, one value per frame after the first; its rate is sampleRate / 512.
// Empty below 1024 samples.
std::vector<float> spectralFluxEnvelope(const std::vector<float>& samples);

// Peaks of the 5-frame smoothed envelope above mean + 1.15 σ, at least
// 0.2 s apart; seconds, ascending.
std::vector<double> pickOnsets(const std::vector<float>& envelope, double fps);

// The envelope's strongest self-similarity lag between 180 and 70 BPM, as a
// tempo folded into 70…180; 0 when the envelope is too short.
double estimateTempo(const std::vector<float>& envelope, double fps);

// The onset with the most onsets on its lattice (within min(0.2 × period,
// 0.08 s)); ties keep the earliest. 0 without onsets.
double estimateAnchor(const std::vector<double>& onsets, double period);

}  // namespace BeatAnalysis
}  // namespace vantorel::montage
