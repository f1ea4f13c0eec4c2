/*
 * Turns mono samples into labelled time windows in three stages. Overlapping frames are measured
 * first, split over several threads when the input is long; the frame values are then condensed
 * into one set of features per window; and fixed rules turn those features into labels with
 * confidences. The frames are computed once and shared by the overlapping windows, so the threads
 * must all be joined before the first window is summarized. Each thread owns its FFT and
 * detectors, and one process-wide mutex guards their creation and destruction.
 */
#include "platform/sound_classifier.h"

#include <QThread>

#include <aubio/aubio.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace vantorel::platform {

namespace {

// The function-local static is initialized exactly once even when several threads arrive together.
// The mutex is not recursive, so nothing that holds it may create or destroy a RealFft or a
// FrameAnalyzer, which lock it themselves.
std::mutex& plannerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Half-overlapping frames: at 16 kHz a frame lasts 64 ms and a new one starts every 32 ms. The
// size must stay even, because RealFft refuses odd sizes.
constexpr int kFrameSize = 1024;
constexpr int kHopSize = 512;
// Frames quieter than this (dB full scale) count as not sounding.
constexpr double kSoundingFloorDb = -55.0;
// A window quieter than this is silence.
constexpr double kSilenceDb = -50.0;
// Pitch confidence at which a frame counts as clearly pitched.
constexpr double kVoicedConfidence = 0.8;

// Soft threshold from 0 to 1, used so that scores change gradually instead of jumping. For example
// ramp(2.75, 1.5, 4.0) gives 1.25 / 2.5 = 0.5. Equal bounds never reach the division, because one
// of the two tests above it returns first.
double ramp(double value, double low, double high) {
    if (value <= low) return 0.0;
    if (value >= high) return 1.0;
    return (value - low) / (high - low);
}

// The cutoff avoids the logarithm of zero and meets the curve without a step, since an RMS of 1e-9
// is itself -180 dB. An RMS of 0.1 gives -20 dB.
double toDb(double rms) {
    return rms > 1e-9 ? 20.0 * std::log10(rms) : -180.0;
}

// The spectral fields stay zero when the FFT is unusable, and the pitch fields when aubio gives no
// pitch detector. high and low are shares of energy between 0 and 1, while energy is the unscaled
// power sum that later weights them.
struct FrameFeatures {
    double rms = 0.0;
    double flatness = 0.0;
    double centroid = 0.0;
    double energy = 0.0;
    double high = 0.0;
    double low = 0.0;
    double pitch = 0.0;
    double confidence = 0.0;
    bool onset = false;
};

// Per-frame analysis of a stretch of samples with its own FFT and aubio objects.
class FrameAnalyzer {
public:
    // fft_ is built in the initializer list and takes and releases the planner lock there, before
    // the body locks the same mutex. Moving its construction below the lock_guard would deadlock.
    explicit FrameAnalyzer(int sampleRate) : sampleRate_(sampleRate), fft_(kFrameSize) {
        window_.resize(kFrameSize);
        for (int k = 0; k < kFrameSize; ++k)
            window_[k] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * k / kFrameSize)));
        // aubio can be built on FFTW, so its objects are created under the same lock as the FFTW
        // plans.
        std::lock_guard lock(plannerMutex());
        pitch_ = new_aubio_pitch("yinfast", kFrameSize, kHopSize, uint_t(sampleRate));
        onset_ = new_aubio_onset("hfc", kFrameSize, kHopSize, uint_t(sampleRate));
        input_ = new_fvec(kHopSize);
        pitchOut_ = new_fvec(1);
        onsetOut_ = new_fvec(1);
        if (pitch_) {
            aubio_pitch_set_unit(pitch_, "Hz");
            aubio_pitch_set_silence(pitch_, -60.0f);
        }
        if (onset_) {
            aubio_onset_set_silence(onset_, -55.0f);
            aubio_onset_set_minioi_ms(onset_, 40.0f);
        }
    }
    ~FrameAnalyzer() {
        // The guard is released at the end of this body, before the members are destroyed, so the
        // destructor of fft_ can take the lock again.
        std::lock_guard lock(plannerMutex());
        if (pitch_) del_aubio_pitch(pitch_);
        if (onset_) del_aubio_onset(onset_);
        del_fvec(input_);
        del_fvec(pitchOut_);
        del_fvec(onsetOut_);
    }
    FrameAnalyzer(const FrameAnalyzer&) = delete;
    FrameAnalyzer& operator=(const FrameAnalyzer&) = delete;

    // Frame f covers samples [f × hop, f × hop + frameSize).
    void analyze(const std::vector<float>& samples, std::size_t firstFrame, std::size_t endFrame,
                 std::vector<FrameFeatures>& out) {
        // out must already hold at least endFrame entries. Only the entries from firstFrame up to
        // endFrame are written, which lets several analyzers fill one vector at once without a
        // lock.
        std::vector<float> frame(kFrameSize);
        std::vector<double> power;
        const double binHz = double(sampleRate_) / kFrameSize;
        // Warm the stateful detectors on the frame before the range.
        const std::size_t warm = firstFrame > 0 ? firstFrame - 1 : firstFrame;
        for (std::size_t f = warm; f < endFrame; ++f) {
            const std::size_t offset = f * kHopSize;
            for (int k = 0; k < kHopSize; ++k) {
                // The detectors take one hop per call and keep earlier samples themselves, so they
                // get just the newer half of the frame: for f = 2 that is samples 1536 to 2047.
                // Samples past the end read as zero.
                const std::size_t i = offset + std::size_t(kFrameSize - kHopSize + k);
                input_->data[k] = i < samples.size() ? samples[i] : 0.0f;
            }
            if (pitch_) aubio_pitch_do(pitch_, input_, pitchOut_);
            if (onset_) aubio_onset_do(onset_, input_, onsetOut_);
            // The warm-up frame belongs to the preceding range, so it feeds the detectors but must
            // not write to out.
            if (f < firstFrame) continue;

            FrameFeatures& features = out[f];
            double sum = 0.0;
            for (int k = 0; k < kFrameSize; ++k) {
                const std::size_t i = offset + std::size_t(k);
                const float v = i < samples.size() ? samples[i] : 0.0f;
                // The level is summed from the raw samples, because the window would lower it;
                // only the FFT input is windowed.
                sum += double(v) * v;
                frame[k] = v * window_[k];
            }
            features.rms = std::sqrt(sum / kFrameSize);
            // A range that starts mid-stream has no previous level yet. Recomputing it makes the
            // jump test below give the same answer at a split as in one continuous pass. Frame 0
            // compares with 0, so a loud start counts as an onset.
            if (f == firstFrame && firstFrame > 0) previousRms_ = rmsAt(samples, firstFrame - 1);
            features.pitch = pitch_ ? pitchOut_->data[0] : 0.0;
            features.confidence = pitch_ ? aubio_pitch_get_confidence(pitch_) : 0.0;
            // aubio's detector misses very short clicks; a sharp jump of the
            // frame level counts as an onset too.
            const double level = features.rms;
            // The factor 3 is a rise of about 9.5 dB over the previous frame. The -45 dB floor
            // keeps small changes in near silence from counting.
            features.onset = (onset_ && onsetOut_->data[0] != 0.0f) ||
                             (toDb(level) > -45.0 && level > 3.0 * previousRms_);
            previousRms_ = level;
            if (!fft_.isValid()) continue;
            fft_.power(frame.data(), power);
            double total = 0.0;
            double weighted = 0.0;
            double logSum = 0.0;
            double high = 0.0;
            double low = 0.0;
            const std::size_t bins = power.size();
            // Bin 0 is skipped so that a constant offset in the samples does not count as sound;
            // the means below therefore divide by bins - 1.
            for (std::size_t b = 1; b < bins; ++b) {
                const double p = power[b];
                const double hz = double(b) * binHz;
                total += p;
                weighted += p * hz;
                // The floor keeps a zero bin from sending the logarithm to minus infinity. It can
                // also lift the geometric mean above the arithmetic one in nearly empty frames,
                // which is why flatness is capped at 1.
                logSum += std::log(std::max(p, 1e-12));
                if (hz >= 4000.0) high += p;
                if (hz < 250.0) low += p;
            }
            const double mean = total / double(bins - 1);
            features.energy = total;
            // Geometric mean over arithmetic mean of the bin powers: near 1 when the energy is
            // spread evenly, near 0 when a few bins hold it.
            features.flatness =
                mean > 0.0 ? std::min(1.0, std::exp(logSum / double(bins - 1)) / mean) : 0.0;
            features.centroid = total > 0.0 ? weighted / total : 0.0;
            features.high = total > 0.0 ? high / total : 0.0;
            features.low = total > 0.0 ? low / total : 0.0;
        }
    }

private:
    static double rmsAt(const std::vector<float>& samples, std::size_t frame) {
        double sum = 0.0;
        for (int k = 0; k < kFrameSize; ++k) {
            const std::size_t i = frame * kHopSize + std::size_t(k);
            const float v = i < samples.size() ? samples[i] : 0.0f;
            sum += double(v) * v;
        }
        return std::sqrt(sum / kFrameSize);
    }

    int sampleRate_;
    double previousRms_ = 0.0;
    RealFft fft_;
    std::vector<float> window_;
    aubio_pitch_t* pitch_ = nullptr;
    aubio_onset_t* onset_ = nullptr;
    fvec_t* input_ = nullptr;
    fvec_t* pitchOut_ = nullptr;
    fvec_t* onsetOut_ = nullptr;
};

// Covers frames from up to, but not including, to. An empty range returns the default features,
// whose -120 dB level the rules label as silence.
SoundFeatures summarize(const std::vector<FrameFeatures>& frames, std::size_t from, std::size_t to,
                        double seconds) {
    SoundFeatures s;
    if (from >= to) return s;
    double sumSquares = 0.0;
    double sumRms = 0.0;
    double maxRms = 0.0;
    for (std::size_t f = from; f < to; ++f) {
        sumSquares += frames[f].rms * frames[f].rms;
        sumRms += frames[f].rms;
        maxRms = std::max(maxRms, frames[f].rms);
    }
    const double count = double(to - from);
    // Averages power, not decibels, so a short loud burst still raises the level of a mostly quiet
    // window.
    s.levelDb = toDb(std::sqrt(sumSquares / count));
    const double meanRms = sumRms / count;
    double variance = 0.0;
    int quiet = 0;
    int onsets = 0;
    for (std::size_t f = from; f < to; ++f) {
        variance += (frames[f].rms - meanRms) * (frames[f].rms - meanRms);
        // A tenth of the loudest frame is 20 dB below it. The comparison is strict, so an all-zero
        // window has a quiet share of 0.
        if (frames[f].rms < 0.1 * maxRms) ++quiet;
        if (frames[f].onset) ++onsets;
    }
    s.envelopeVariation = meanRms > 1e-9 ? std::sqrt(variance / count) / meanRms : 0.0;
    s.quietShare = quiet / count;
    s.onsetRate = onsets / std::max(seconds, 1e-3);

    double energy = 0.0;
    double centroid = 0.0;
    double high = 0.0;
    double low = 0.0;
    double flatness = 0.0;
    double confidence = 0.0;
    int sounding = 0;
    std::vector<double> pitches;
    for (std::size_t f = from; f < to; ++f) {
        const auto& frame = frames[f];
        // Pauses are left out of the spectral and pitch averages, which would otherwise be pulled
        // towards background noise. Level, envelope, quiet share and onsets above still use the
        // whole window.
        if (toDb(frame.rms) < kSoundingFloorDb) continue;
        ++sounding;
        energy += frame.energy;
        // Weighting by energy lets loud frames decide the centroid and band shares, whereas
        // flatness and confidence below count each sounding frame equally.
        centroid += frame.centroid * frame.energy;
        high += frame.high * frame.energy;
        low += frame.low * frame.energy;
        flatness += frame.flatness;
        confidence += frame.confidence;
        if (frame.confidence >= kVoicedConfidence && frame.pitch >= 50.0 && frame.pitch <= 2000.0) {
            // Semitones relative to 440 Hz, so equal musical intervals weigh the same at any
            // height: 880 Hz gives 12 and 220 Hz gives -12.
            pitches.push_back(12.0 * std::log2(frame.pitch / 440.0));
        }
    }
    if (sounding == 0) return s;
    s.flatness = flatness / sounding;
    s.harmonicity = confidence / sounding;
    s.voicedShare = double(pitches.size()) / sounding;
    if (energy > 0.0) {
        s.centroidHz = centroid / energy;
        s.highShare = high / energy;
        s.lowShare = low / energy;
    }
    if (pitches.size() >= 2) {
        double mean = 0.0;
        for (double p : pitches) mean += p;
        mean /= double(pitches.size());
        double spread = 0.0;
        for (double p : pitches) spread += (p - mean) * (p - mean);
        s.pitchSpread = std::sqrt(spread / double(pitches.size()));
    }
    return s;
}

}  // namespace

struct RealFft::Plan {
    double* input = nullptr;
    fftw_complex* output = nullptr;
    fftw_plan plan = nullptr;
};

// An odd or too small size, or a failed allocation, leaves the plan null without throwing, so
// callers have to ask isValid().
RealFft::RealFft(int size) : size_(size), plan_(std::make_unique<Plan>()) {
    if (size < 2 || size % 2 != 0) return;
    std::lock_guard lock(plannerMutex());
    plan_->input = static_cast<double*>(fftw_malloc(sizeof(double) * std::size_t(size)));
    plan_->output =
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(size / 2 + 1)));
    if (plan_->input && plan_->output) {
        // FFTW_ESTIMATE picks a plan without timing trial transforms, which keeps creating one
        // analyzer per thread cheap.
        plan_->plan = fftw_plan_dft_r2c_1d(size, plan_->input, plan_->output, FFTW_ESTIMATE);
    }
}

RealFft::~RealFft() {
    std::lock_guard lock(plannerMutex());
    if (plan_->plan) fftw_destroy_plan(plan_->plan);
    if (plan_->input) fftw_free(plan_->input);
    if (plan_->output) fftw_free(plan_->output);
}

bool RealFft::isValid() const {
    return plan_ && plan_->plan != nullptr;
}

void RealFft::power(const float* input, std::vector<double>& out) {
    // The output is sized and zeroed before the validity test, so an unusable transform yields
    // zeros rather than stale values.
    out.assign(std::size_t(size_ / 2 + 1), 0.0);
    if (!isValid()) return;
    for (int i = 0; i < size_; ++i) plan_->input[i] = input[i];
    // Executing a plan needs no planner lock, but it works in this object's own buffers, so two
    // threads must not share one object.
    fftw_execute(plan_->plan);
    for (int k = 0; k <= size_ / 2; ++k) {
        out[std::size_t(k)] =
            plan_->output[k][0] * plan_->output[k][0] + plan_->output[k][1] * plan_->output[k][1];
    }
}

// The lower bound also keeps the window hop in classify() at 4000 samples or more, so its loop
// always advances.
SoundClassifier::SoundClassifier(int sampleRate) : sampleRate_(std::max(8000, sampleRate)) {}

const QStringList& SoundClassifier::knownLabels() {
    // These strings must match those passed to add() in classifyFeatures(); a label added there
    // belongs here too.
    static const QStringList labels{QStringLiteral("music"),
                                    QStringLiteral("speech"),
                                    QStringLiteral("silence"),
                                    QStringLiteral("whispering"),
                                    QStringLiteral("typing"),
                                    QStringLiteral("typing_computer_keyboard"),
                                    QStringLiteral("tap"),
                                    QStringLiteral("crumpling_crinkling"),
                                    QStringLiteral("water"),
                                    QStringLiteral("breathing"),
                                    QStringLiteral("whoosh_swoosh_swish"),
                                    QStringLiteral("click"),
                                    QStringLiteral("thump_thud"),
                                    QStringLiteral("tearing"),
                                    QStringLiteral("crushing"),
                                    QStringLiteral("noise")};
    return labels;
}

std::vector<SoundClassification> SoundClassifier::classifyFeatures(const SoundFeatures& f) {
    std::vector<SoundClassification> out;
    // Scores below 0.05 are dropped, so a window that is not silent can still end with an empty
    // list.
    auto add = [&out](const char* label, double confidence) {
        confidence = std::clamp(confidence, 0.0, 1.0);
        if (confidence >= 0.05) out.push_back({QString::fromLatin1(label), confidence});
    };
    if (f.levelDb < kSilenceDb) {
        // Confidence grows from 0.7 at the boundary to 0.99 at 20 dB below it; -60 dB gives 0.7 +
        // 0.5 × 0.29 = 0.845. Returning here keeps every other label out of silent windows.
        add("silence", std::min(0.99, 0.7 + ramp(kSilenceDb - f.levelDb, 0.0, 20.0) * 0.29));
        return out;
    }
    const double quietBoundary = ramp(f.levelDb, kSilenceDb, kSilenceDb + 10.0);
    // Either sign is enough: a chord may confuse the pitch detector yet have a very uneven
    // spectrum. Harmonicity 0.6 gives 0.29 and flatness 0.04 gives 0.8, so tonal is 0.8.
    const double tonal =
        std::max(ramp(f.harmonicity, 0.5, 0.85), 1.0 - ramp(f.flatness, 0.02, 0.12));
    const double steady = 1.0 - ramp(f.envelopeVariation, 0.25, 0.6);
    const double modulated = ramp(f.envelopeVariation, 0.3, 0.6);
    const double noisy = ramp(f.flatness, 0.15, 0.4);
    // A product, so frequent onsets count only when there are quiet gaps between them.
    const double percussive = ramp(f.onsetRate, 1.5, 4.0) * ramp(f.quietShare, 0.3, 0.6);
    const double voiced = ramp(f.voicedShare, 0.1, 0.35);

    // Music: tonal sound held steady (tones, chords, sustained instruments).
    add("music", 0.95 * tonal * steady * (1.0 - 0.7 * percussive) * quietBoundary);
    // Speech: pitched stretches broken up by consonants and pauses.
    add("speech", 0.95 * voiced * modulated * (1.0 - noisy) * (1.0 - 0.6 * percussive) *
                      ramp(f.centroidHz, 150.0, 400.0));
    // Whispering: modulated like speech but breathy, without a pitch.
    add("whispering", 0.8 * modulated * (1.0 - voiced) * ramp(f.flatness, 0.08, 0.2) *
                          (1.0 - ramp(f.flatness, 0.5, 0.7)) * ramp(f.centroidHz, 800.0, 1500.0) *
                          (1.0 - percussive));
    // Short broadband transients between quiet gaps.
    const double bright = ramp(f.centroidHz, 1500.0, 3000.0);
    // The brightness factor splits click from tap: a centroid of 2250 Hz makes bright 0.5, for at
    // most 0.45 and 0.425.
    add("click", 0.9 * percussive * bright * (1.0 - noisy));
    add("tap",
        0.85 * percussive * (1.0 - bright) * (1.0 - noisy) * (1.0 - ramp(f.lowShare, 0.4, 0.7)));
    add("typing", 0.75 * percussive * ramp(f.onsetRate, 5.0, 8.0) * bright * (1.0 - noisy));
    add("typing_computer_keyboard",
        0.7 * percussive * ramp(f.onsetRate, 5.0, 8.0) * bright * (1.0 - noisy));
    // Uses its own lower onset ramp, because percussive is still 0 at 1.5 events a second and only
    // 0.2 at 2, where slow thumps fall.
    add("thump_thud", 0.85 * (1.0 - noisy) * ramp(f.onsetRate, 0.5, 2.0) *
                          ramp(f.lowShare, 0.4, 0.7) * ramp(f.quietShare, 0.2, 0.5));
    // Broadband noise: in bursts it crinkles or tears, held it flows.
    const double bursty = ramp(f.envelopeVariation, 0.4, 0.8) * ramp(f.onsetRate, 0.5, 2.0);
    add("crumpling_crinkling", 0.85 * noisy * bursty * (1.0 - 0.5 * percussive));
    add("tearing", 0.5 * noisy * bursty * ramp(f.centroidHz, 2500.0, 4500.0));
    add("crushing", 0.4 * noisy * bursty * (1.0 - ramp(f.centroidHz, 1500.0, 3000.0)));
    add("water", 0.75 * noisy * steady * (1.0 - voiced));
    add("whoosh_swoosh_swish", 0.6 * noisy * modulated * (1.0 - bursty) * (1.0 - percussive));
    add("breathing",
        0.5 * noisy * modulated * (1.0 - ramp(f.centroidHz, 1500.0, 3000.0)) * (1.0 - voiced));
    add("noise", 0.45 * noisy);

    // The stable sort keeps equal scores in the order of the add() calls, so reordering those
    // calls can change the top label.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
    return out;
}

std::vector<SoundWindowResult> SoundClassifier::classify(const std::vector<float>& samples) const {
    std::vector<SoundWindowResult> results;
    if (samples.empty()) return results;
    // The extra frame covers the remainder after the last full hop; its missing samples are read
    // as zero.
    const std::size_t frameCount = samples.size() / kHopSize + 1;
    std::vector<FrameFeatures> frames(frameCount);

    // The cores this process may run on, not every core of the machine.
    const unsigned cores = unsigned(std::max(1, QThread::idealThreadCount()));
    const std::size_t chunk = 2000;  // about a minute of frames per task at 16 kHz
    // Four minutes at 16 kHz make 7501 frames, hence four tasks of up to 1876 frames if four cores
    // are free to use. With fewer cores each task grows.
    const std::size_t tasks = std::min<std::size_t>(cores, (frameCount + chunk - 1) / chunk);
    if (tasks <= 1) {
        FrameAnalyzer(sampleRate_).analyze(samples, 0, frameCount, frames);
    } else {
        std::vector<std::thread> threads;
        const std::size_t per = (frameCount + tasks - 1) / tasks;
        for (std::size_t t = 0; t < tasks; ++t) {
            const std::size_t from = t * per;
            const std::size_t to = std::min(frameCount, from + per);
            if (from >= to) break;
            // The bounds are captured by value because they change with each pass. samples and
            // frames are captured by reference, which holds because frames is never resized and
            // the threads are joined below.
            threads.emplace_back(
                [&, from, to] { FrameAnalyzer(sampleRate_).analyze(samples, from, to, frames); });
        }
        for (auto& thread : threads) thread.join();
    }

    const std::size_t windowSamples = std::size_t(kWindowSeconds * sampleRate_);
    const std::size_t hopSamples = std::size_t(kHopSeconds * sampleRate_);
    for (std::size_t start = 0; start < samples.size(); start += hopSamples) {
        const std::size_t length = std::min(windowSamples, samples.size() - start);
        // A short tail is dropped, but the first window is kept whatever its length, so any
        // non-empty input yields a result.
        if (length < windowSamples / 2 && start > 0) break;
        const std::size_t firstFrame = start / kHopSize;
        // Guarantees at least one frame: 100 samples give (0 + 100) / 512 = 0, which is raised to
        // 1.
        const std::size_t endFrame =
            std::min(frameCount, std::max(firstFrame + 1, (start + length) / kHopSize));
        SoundWindowResult window;
        window.start = double(start) / sampleRate_;
        window.duration = double(length) / sampleRate_;
        window.features = summarize(frames, firstFrame, endFrame, window.duration);
        window.classifications = classifyFeatures(window.features);
        results.push_back(std::move(window));
        // Stops once a window reaches the end; otherwise exactly one second of input would add a
        // half window already contained in the first.
        if (start + length >= samples.size()) break;
    }
    return results;
}

}  // namespace vantorel::platform
