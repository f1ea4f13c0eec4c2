#pragma once

#include "analysis/analysis_error.h"
#include "core/cancellation.h"
#include "platform/sound_classifier.h"

#include <QSet>
#include <QString>

#include <vector>

namespace vantorel::analysis {

// A sound of quiet close-up content heard in one classifier window.
struct AudioEvent {
    QString identifier;
    double confidence = 0.0;
    double start = 0.0;     // seconds
    double duration = 0.0;  // seconds
    double end() const { return start + duration; }
};

// Shares of the labelled classifier windows dominated by music, speech or silence.
struct AudioBackdrop {
    double musicFraction = 0.0;
    double speechFraction = 0.0;
    double silenceFraction = 0.0;
    int windowCount = 0;
};

struct ASMRAudioScanResult {
    std::vector<AudioEvent> toolEvents;
    AudioBackdrop backdrop;
};

// The 12 sounds of quiet close-up content the scans look for.
const QSet<QString>& asmrTargetSoundIdentifiers();

// Runs the sound classifier over a whole file: tool events and the backdrop.
class AudioEventScanner {
public:
    class AudioScannerError : public AnalysisError {
    public:
        enum class Kind { analysisFailed, fileReadFailed };
        static AudioScannerError analysisFailed(const QString& message);
        static AudioScannerError fileReadFailed();
        Kind kind() const { return kind_; }

    private:
        AudioScannerError(Kind kind, const QString& text) : AnalysisError(text), kind_(kind) {}
        Kind kind_;
    };

    // Collects the classifier's windows the way the scan counts them.
    class AudioEventObserver {
    public:
        explicit AudioEventObserver(QSet<QString> targetEvents)
            : targetEvents_(std::move(targetEvents)) {}
        void didProduceResult(const platform::SoundWindowResult& result);
        ASMRAudioScanResult result() const;

    private:
        QSet<QString> targetEvents_;
        std::vector<AudioEvent> events_;
        int musicWindows_ = 0;
        int speechWindows_ = 0;
        int silenceWindows_ = 0;
        int labeledWindows_ = 0;
    };

    // Sample rate the sound is classified at.
    static constexpr int kSampleRate = 16000;

    // Throws AudioScannerError (analysisFailed) when the file cannot be
    // decoded; CancelledError. A file without a sound stream gives no events
    // and an empty backdrop.
    static ASMRAudioScanResult scanASMRPipeline(
        const QString& path, const QSet<QString>& targetEvents,
        const core::CancellationToken& token = core::CancellationToken::none());

    // The same over mono samples already decoded at `sampleRate`.
    static ASMRAudioScanResult scanSamples(const std::vector<float>& samples,
                                           const QSet<QString>& targetEvents,
                                           int sampleRate = kSampleRate);
};

}  // namespace vantorel::analysis
