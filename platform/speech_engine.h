#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "core/progress.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The on-device speech recognition layer. Above it, transcription picks an
// engine kind and a locale per language, installs missing assets, and turns
// results into word-timed transcript segments. Below it sit the recognisers
// this machine has (PocketSphinx for US English).
namespace vantorel::platform {

// A recogniser's error (model missing, decoder failure). Its message is the
// text the user sees.
class SpeechEngineError : public core::Error {
public:
    using Error::Error;
};

// A locale as speech engines name it, by BCP-47 identifier ("en-US",
// "zh-Hant-TW"); "_" separators are accepted as well.
class SpeechLocale {
public:
    SpeechLocale() = default;
    explicit SpeechLocale(QString identifier) : identifier_(std::move(identifier)) {}

    // The identifier with "_" replaced by "-".
    QString bcp47() const;
    const QString& identifier() const { return identifier_; }
    // The first subtag ("en"); empty when there is none.
    QString languageCode() const;
    // The region subtag (two letters or three digits) when the identifier has
    // one; empty otherwise.
    QString region() const;

    bool operator==(const SpeechLocale& other) const { return bcp47() == other.bcp47(); }

private:
    QString identifier_;
};

// One stretch of a result's text; `start`/`end` (seconds from the start of the
// audio file) are present when the recogniser knows when it was said.
struct SpeechTextRun {
    QString text;
    std::optional<double> start;
    std::optional<double> end;
};

// One recognition result (an utterance): its text as runs, and its time range.
struct SpeechResult {
    std::vector<SpeechTextRun> runs;
    double start = 0.0;
    double end = 0.0;

    // The plain text of the whole result (the runs joined as they are).
    QString text() const;
};

// Installs the assets a recogniser needs for a locale. `progress` receives
// the completed fraction in 0...1 as the installation advances.
class SpeechAssetInstallation {
public:
    virtual ~SpeechAssetInstallation() = default;
    virtual void downloadAndInstall(const core::ProgressCallback& progress,
                                    const core::CancellationToken& token) = 0;
};

// Which kind of recogniser: the general transcriber, or the dictation one.
enum class SpeechModuleKind { speechTranscriber, dictationTranscriber };

// Keeps a recogniser's loaded models between `analyze` calls for as long as
// it lives (see SpeechRecognizerModule::keepLoaded).
class SpeechModuleHold {
public:
    virtual ~SpeechModuleHold() = default;
};

// One kind of recogniser. Implementations are safe to use from several threads
// at once; each `analyze` call uses its own decoder, and a file's words never
// depend on what the recogniser decoded before.
class SpeechRecognizerModule {
public:
    virtual ~SpeechRecognizerModule() = default;

    // For a job of many short files: while the returned hold lives, models
    // loaded for one `analyze` call are kept for the next ones (one set per
    // thread decoding at once) instead of being loaded for every file. Null
    // when the recogniser has nothing worth keeping.
    virtual std::unique_ptr<SpeechModuleHold> keepLoaded() { return nullptr; }

    // The locales this recogniser can transcribe on this machine, asked anew.
    virtual std::vector<SpeechLocale> supportedLocales() const = 0;
    // The supported locale equivalent to `locale` (same language, and region
    // when both name one), or none.
    virtual std::optional<SpeechLocale> supportedLocale(const SpeechLocale& locale) const;
    // Null when everything the locale needs is installed.
    virtual std::unique_ptr<SpeechAssetInstallation> assetInstallationRequest(
        const SpeechLocale& locale) = 0;
    // Recognises the audio file (a WAV; 16 kHz mono 16-bit is read directly,
    // other PCM WAVs are converted) and hands every result over as it is
    // made, in time order, on the calling thread. `onAudioProgress`, when set,
    // receives the fraction of the audio consumed (no phase, no message), about once per second of
    // audio, so a caller can tell a long utterance from a hung decoder.
    // Throws SpeechEngineError or SpeechAudioError, and core::CancelledError
    // when `token` is cancelled.
    virtual void analyze(const QString& audioPath, const SpeechLocale& locale,
                         const std::function<void(const SpeechResult&)>& onResult,
                         const core::CancellationToken& token,
                         const core::ProgressCallback& onAudioProgress = {}) = 0;
};

// The recognisers of this machine, one per kind.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual SpeechRecognizerModule& module(SpeechModuleKind kind) = 0;

    // The built-in engine: PocketSphinx for the general transcriber, and no
    // dictation recogniser (its locale list is empty).
    static SpeechEngine& shared();
    // Replaces the engine `shared()` returns (null restores the built-in one);
    // for tests that need a scripted recogniser.
    static void setSharedOverride(SpeechEngine* engine);
};

// A recogniser with no locales, for kinds this machine does not have.
class UnavailableSpeechModule : public SpeechRecognizerModule {
public:
    std::vector<SpeechLocale> supportedLocales() const override { return {}; }
    std::unique_ptr<SpeechAssetInstallation> assetInstallationRequest(
        const SpeechLocale& locale) override;
    void analyze(const QString& audioPath, const SpeechLocale& locale,
                 const std::function<void(const SpeechResult&)>& onResult,
                 const core::CancellationToken& token,
                 const core::ProgressCallback& onAudioProgress = {}) override;
};

}  // namespace vantorel::platform
