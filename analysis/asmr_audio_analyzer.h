#pragma once

#include "core/cancellation.h"

#include <QString>

#include <vector>

namespace vantorel::analysis {

// Second-by-second texture of quiet close-up sound: spectral flatness,
// transient triggers and high-band crispness, with verdicts for quiet
// close-up content and for a steady music bed. Stateless and thread-safe.
class ASMRAudioAnalyzer {
public:
    static constexpr double sampleRate = 22050.0;
    static constexpr int fftSize = 2048;
    static constexpr int hopSize = 22050;

    struct AudioOnsetEvent {
        double time = 0.0;  // seconds from the start of the audio
        float flux = 0.0f;  // rise of the frame RMS over the previous frame
        bool operator==(const AudioOnsetEvent&) const = default;
    };

    struct AudioFeatures {
        std::vector<double> textureScore;
        std::vector<double> triggerDensity;
        std::vector<double> crispnessScore;
        std::vector<double> combinedScore;
        bool isLikelyASMR = false;
        bool isLikelyMusicBed = false;
        std::vector<AudioOnsetEvent> onsetEvents;
    };

    static ASMRAudioAnalyzer& shared();

    // Reads the first sound stream at 22050 Hz mono and computes the features.
    // A file without sound gives max(1, integer part of duration) zeros.
    // Throws AnalysisError when the duration is not a finite number or the
    // file cannot be read; CancelledError.
    AudioFeatures analyzeAudio(
        const QString& path, double duration,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // Zero features of `count` windows, both verdicts false.
    static AudioFeatures zeroFeatures(std::size_t count);

    // The per-second analysis of samples at 22050 Hz.
    static AudioFeatures computeFeatures(const std::vector<float>& samples, double duration);

    // Onsets of one window (512-sample frames every 256 samples) and its
    // trigger density.
    static std::pair<std::vector<AudioOnsetEvent>, double> detectOnsets(const float* samples,
                                                                        std::size_t count,
                                                                        double startTime);
};

}  // namespace vantorel::analysis
