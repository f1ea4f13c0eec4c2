#pragma once

#include "core/cancellation.h"
#include "montage/montage_plan.h"

#include <QString>

#include <vector>

// The beat analysis of a soundtrack: onsets, tempo and the lattice anchor,
// found with aubio's onset and beat trackers.
namespace vantorel::montage {

inline constexpr int kBeatSampleRate = 22050;

// The first audio stream of a media file as mono floats at 22 050 Hz. Never
// fails: an unreadable file or one without sound gives no samples.
std::vector<float> loadAudioSamples(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());

// Onsets (ascending, at least 0.2 s apart), tempo folded into 70…180 BPM and
// the onset the beat lattice is best aligned on. Too few samples, silence or
// sound without a steady pulse give no tempo (bpm 0) rather than a guess.
// `isLikelyMusic` is left absent.
MontageBeatGrid detectBeatGrid(const std::vector<float>& samples, int sampleRate);

// The onset with the most onsets on its lattice (within min(0.2 × period,
// 0.08 s)); ties keep the earliest. 0 without onsets.
double estimateAnchor(const std::vector<double>& onsets, double period);

// Folds a tempo into 70…180 BPM by halving or doubling.
double foldTempo(double bpm);

}  // namespace vantorel::montage
