#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Our own sound-event classifier, standing in for a built-in one: spectral
// and temporal features of each window (energy, spectral centroid, flatness,
// high and low band shares, aubio onsets and yin harmonicity) mapped by
// rules to the labels the analysis uses ("music", "speech", "silence" and
// the quiet close-up sounds such as "tap", "click", "crumpling_crinkling").
namespace vantorel::platform {

// A real FFT of fixed even size on FFTW. Plans are made under one lock (FFTW
// planning is not thread-safe); one object must be used by one thread at a time.
class RealFft {
public:
    explicit RealFft(int size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    bool isValid() const;
    int size() const { return size_; }
    // Squared magnitudes of bins 0 ... size/2 (size/2 + 1 values) of `input`
    // (size samples, already windowed), unscaled.
    void power(const float* input, std::vector<double>& out);

private:
    struct Plan;
    int size_ = 0;
    std::unique_ptr<Plan> plan_;
};

struct SoundClassification {
    QString identifier;
    double confidence = 0.0;  // 0 ... 1
};

// Summary of one window of sound.
struct SoundFeatures {
    double levelDb = -120.0;         // RMS level, dB full scale
    double envelopeVariation = 0.0;  // spread of frame energy: std / mean of frame RMS
    double quietShare = 0.0;         // share of frames below a tenth of the loudest
    double flatness = 0.0;           // mean spectral flatness of the sounding frames, 0 ... 1
    double centroidHz = 0.0;         // energy-weighted spectral centroid
    double highShare = 0.0;          // share of energy above 4 kHz
    double lowShare = 0.0;           // share of energy below 250 Hz
    double harmonicity = 0.0;        // mean pitch confidence of the sounding frames
    double voicedShare = 0.0;        // share of sounding frames with a clear pitch
    double pitchSpread = 0.0;        // spread of the clear pitches, semitones
    double onsetRate = 0.0;          // onsets per second
};

struct SoundWindowResult {
    double start = 0.0;     // seconds
    double duration = 0.0;  // seconds
    SoundFeatures features;
    // Most confident first; only labels with some evidence.
    std::vector<SoundClassification> classifications;
};

class SoundClassifier {
public:
    static constexpr double kWindowSeconds = 1.0;
    static constexpr double kHopSeconds = 0.5;

    explicit SoundClassifier(int sampleRate = 16000);

    int sampleRate() const { return sampleRate_; }

    // Windows of kWindowSeconds every kHopSeconds over mono samples (a last
    // window of at least half the length is kept). Uses several threads for
    // long input.
    std::vector<SoundWindowResult> classify(const std::vector<float>& samples) const;

    // The rule set: features in, labels out (most confident first).
    static std::vector<SoundClassification> classifyFeatures(const SoundFeatures& features);

    // Every label the classifier can emit.
    static const QStringList& knownLabels();

private:
    int sampleRate_;
};

}  // namespace vantorel::platform
