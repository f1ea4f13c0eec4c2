/*
 * Turns a sound track into a list of target sounds and the shares of music, speech and silence
 * behind them. The entry point that takes a path probes and decodes the file, then hands the
 * samples to the one that takes samples, which feeds each classifier window to a fresh observer.
 * The observer adds up events and counts as windows come in, so its result is complete only after
 * the last window.
 */
#include "analysis/audio_event_scanner.h"

#include "analysis/media_pipes.h"

#include <algorithm>

namespace vantorel::analysis {

const QSet<QString>& asmrTargetSoundIdentifiers() {
    static const QSet<QString> identifiers{QStringLiteral("whispering"),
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
                                           QStringLiteral("crushing")};
    return identifiers;
}

AudioEventScanner::AudioScannerError AudioEventScanner::AudioScannerError::analysisFailed(
    const QString& message) {
    return AudioScannerError(Kind::analysisFailed,
                             QStringLiteral("Sound analysis failed: ") + message);
}

AudioEventScanner::AudioScannerError AudioEventScanner::AudioScannerError::fileReadFailed() {
    return AudioScannerError(Kind::fileReadFailed,
                             QStringLiteral("Could not read audio file for sound analysis."));
}

// One window feeds two separate tallies. Each target label above 0.6 becomes its own event, so
// typing at 0.7 and tap at 0.65 give two events with the same start, while the backdrop counts the
// window at most once.
void AudioEventScanner::AudioEventObserver::didProduceResult(
    const platform::SoundWindowResult& result) {
    for (const auto& classification : result.classifications) {
        if (targetEvents_.contains(classification.identifier) && classification.confidence > 0.6) {
            events_.push_back({classification.identifier, classification.confidence, result.start,
                               result.duration});
        }
    }
    if (result.classifications.empty()) return;
    // The backdrop looks at the first classification alone, so it depends on the order the
    // classifier lists them in. Below 0.4 the window is left out of the total too and does not
    // dilute the shares.
    const auto& top = result.classifications.front();
    if (top.confidence < 0.4) return;
    // A window led by some other label still counts here, so the three shares can add up to less
    // than 1.
    ++labeledWindows_;
    if (top.identifier == QLatin1String("music"))
        ++musicWindows_;
    else if (top.identifier == QLatin1String("speech"))
        ++speechWindows_;
    else if (top.identifier == QLatin1String("silence"))
        ++silenceWindows_;
}

ASMRAudioScanResult AudioEventScanner::AudioEventObserver::result() const {
    ASMRAudioScanResult result;
    result.toolEvents = events_;
    // The floor of 1 avoids a division by zero when no window was labelled: the shares are then 0
    // and the window count stays 0.
    const double labelled = std::max(labeledWindows_, 1);
    result.backdrop = {musicWindows_ / labelled, speechWindows_ / labelled,
                       silenceWindows_ / labelled, labeledWindows_};
    return result;
}

ASMRAudioScanResult AudioEventScanner::scanSamples(const std::vector<float>& samples,
                                                   const QSet<QString>& targetEvents,
                                                   int sampleRate) {
    AudioEventObserver observer(targetEvents);
    const platform::SoundClassifier classifier(sampleRate);
    for (const auto& window : classifier.classify(samples)) observer.didProduceResult(window);
    return observer.result();
}

ASMRAudioScanResult AudioEventScanner::scanASMRPipeline(const QString& path,
                                                        const QSet<QString>& targetEvents,
                                                        const core::CancellationToken& token) {
    std::vector<float> samples;
    try {
        const MediaInfo info = probeMedia(path, token);
        if (!info.hasAudio) return {};
        samples = readPcm(path, kSampleRate, token, info.duration);
    } catch (const AudioScannerError&) {
        // AudioScannerError is itself an AnalysisError, so this handler must come first or the
        // message would be wrapped a second time.
        throw;
    } catch (const AnalysisError& error) {
        throw AudioScannerError::analysisFailed(error.userMessage());
    }
    // The default rate applies here and has to equal the rate readPcm decoded at.
    return scanSamples(samples, targetEvents);
}

}  // namespace vantorel::analysis
