/*
 * Turns one audio file into transcript segments on a speech module of the platform engine.
 * transcribe reads both modules' locale lists, lets SpeechLocaleCatalog choose engine and locale,
 * installs assets when the module asks for them, and only then runs collectResults. That passes
 * callbacks to the module's analyze call and converts each result with segmentFromResult. The
 * segments decide the reported outcome: text gives success, blank output gives the no-speech
 * outcome, and an unsupported language throws before any download. The object stores only its
 * engine pointer and locale provider, so a job's state lives in the call's locals.
 */
#include "transcription/speech_analyzer_transcription_service.h"

#include "transcription/transcription_error.h"
#include "transcription/transcription_logging.h"

#include <QElapsedTimer>

#include <algorithm>

namespace vantorel::transcription {

namespace {

// Shortest span given to a word made from a whole result: one that starts and ends at 2.0 s
// becomes a word from 2.0 to 2.04 s.
constexpr double kMinimumWordSeconds = 0.04;
// Throttles text reports only; segments and onAlive calls are not held back by it.
constexpr qint64 kProgressIntervalMs = 200;

platform::SpeechModuleKind moduleKind(TranscriptionEngine engine) {
    return engine == TranscriptionEngine::speechTranscriber
               ? platform::SpeechModuleKind::speechTranscriber
               : platform::SpeechModuleKind::dictationTranscriber;
}

// Segments holding only whitespace count as no text, and so does an empty list.
bool hasVisibleText(const std::vector<core::TranscriptSegment>& segments) {
    return std::any_of(segments.begin(), segments.end(),
                       [](const auto& s) { return !s.text.trimmed().isEmpty(); });
}

}  // namespace

SpeechAnalyzerTranscriptionService::SpeechAnalyzerTranscriptionService(
    platform::SpeechEngine* engine, SpeechLocaleCatalog::PreferredLocalesProvider preferred)
    : engine_(engine), preferred_(std::move(preferred)) {}

SpeechAnalyzerTranscriptionService& SpeechAnalyzerTranscriptionService::shared() {
    static SpeechAnalyzerTranscriptionService service;
    return service;
}

TranscriptionJobResult SpeechAnalyzerTranscriptionService::transcribe(
    const QString& audioPath, TranscriptionLanguage language,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    const LiveTranscriptCallback& liveText, const std::function<void()>& onAlive) {
    // The engine is looked up on each call, so a service built with null does not touch the shared
    // engine until it is used.
    platform::SpeechEngine& engine = engine_ ? *engine_ : platform::SpeechEngine::shared();
    auto& speechModule = engine.module(platform::SpeechModuleKind::speechTranscriber);
    auto& dictationModule = engine.module(platform::SpeechModuleKind::dictationTranscriber);
    // The lists come straight from the modules rather than from a catalog instance, so a job does
    // not depend on an earlier SpeechLocaleCatalog::refresh.
    const auto speechLocales = speechModule.supportedLocales();
    const auto dictationLocales = dictationModule.supportedLocales();
    const auto preferred =
        preferred_ ? preferred_() : SpeechLocaleCatalog::systemPreferredLocales();

    const QString raw = rawValue(language);
    const auto resolution = SpeechLocaleCatalog::resolveAmongLocales(language, speechLocales,
                                                                     dictationLocales, preferred);
    // The outcome is logged before the throw because no result object is returned on this path;
    // the caller learns of it through the exception.
    if (!resolution) {
        qCInfo(lcSpeechLocale).noquote()
            << "[SpeechLocale] UNSUPPORTED language=" + raw + " display=" + displayName(language) +
                   QString::fromUtf8(" \u2014 refusing transcriber init");
        qCInfo(lcTranscriptionEngine).noquote()
            << "[TranscriptionEngine] requested=" + raw + " locale=- engine=- outcome=" +
                   rawValue(TranscriptionJobOutcome::localeNotSupported);
        throw TranscriptionError::localeNotSupported(displayName(language));
    }

    auto& module = engine.module(moduleKind(resolution->engine));
    const platform::SpeechLocale resolved(resolution->locale);
    // The module may answer with its own form of the locale; without an answer the resolved one is
    // used. Installation, analysis, the log and the result all take this same value.
    const platform::SpeechLocale locale = module.supportedLocale(resolved).value_or(resolved);
    const QString resolvedLocale = locale.bcp47();
    // Affects the log only. With auto-detect it compares language codes, not regions: a preferred
    // en-GB and a chosen en-US count as a match, while a preferred list of just ja-JP does not.
    if (language == TranscriptionLanguage::autoDetect &&
        std::none_of(preferred.begin(), preferred.end(), [&](const platform::SpeechLocale& p) {
            return SpeechLocaleCatalog::languageCodeOf(p).compare(
                       SpeechLocaleCatalog::languageCodeOf(locale), Qt::CaseInsensitive) == 0;
        }))
        qCInfo(lcSpeechLocale).noquote()
            << "[SpeechLocale] no model for the desktop languages \u2014 auto uses the installed " +
                   resolvedLocale;
    qCInfo(lcSpeechLocale).noquote()
        << "[SpeechLocale] resolved " + raw + QString::fromUtf8(" \u2192 ") + resolvedLocale;
    qCInfo(lcSpeechLocale).noquote() << "[SpeechLocale] engine=" + rawValue(resolution->engine);

    // A module that returns no request goes straight to analysis. Download progress is scaled into
    // the first tenth of the bar, so a half-finished download reports 0.05, below the 0.5 that
    // analysis reports later.
    if (auto installation = module.assetInstallationRequest(locale)) {
        installation->downloadAndInstall(
            [&](const core::Progress& download) {
                if (onAlive) onAlive();
                if (progress)
                    progress(
                        {{}, QStringLiteral("Downloading models..."), download.fraction * 0.1});
            },
            token);
    }

    TranscriptionJobResult result;
    result.segments = collectResults(module, audioPath, locale, progress, liveText, token, onAlive);
    result.engine = resolution->engine;
    result.requestedLanguage = raw;
    result.resolvedLocale = resolvedLocale;
    // Blank output is a normal result with its own outcome, not an error.
    result.outcome = hasVisibleText(result.segments)
                         ? TranscriptionJobOutcome::success
                         : TranscriptionJobOutcome::emptyTranscriptNoSpeech;
    qCInfo(lcTranscriptionEngine).noquote()
        << "[TranscriptionEngine] requested=" + raw + " locale=" + resolvedLocale +
               " engine=" + rawValue(result.engine) + " outcome=" + rawValue(result.outcome);
    result.hasWordLevelTimings = detectWordLevelTimings(result.segments);
    return result;
}

std::vector<std::unique_ptr<platform::SpeechModuleHold>>
SpeechAnalyzerTranscriptionService::keepRecognizersLoaded() {
    platform::SpeechEngine& engine = engine_ ? *engine_ : platform::SpeechEngine::shared();
    std::vector<std::unique_ptr<platform::SpeechModuleHold>> holds;
    // A module that gives no hold is skipped, so the list can be shorter than the two kinds and
    // holds no null entries.
    for (const auto kind : {platform::SpeechModuleKind::speechTranscriber,
                            platform::SpeechModuleKind::dictationTranscriber})
        if (auto hold = engine.module(kind).keepLoaded()) holds.push_back(std::move(hold));
    return holds;
}

std::vector<core::TranscriptSegment> SpeechAnalyzerTranscriptionService::collectResults(
    platform::SpeechRecognizerModule& module, const QString& audioPath,
    const platform::SpeechLocale& locale, const core::ProgressCallback& progress,
    const LiveTranscriptCallback& liveText, const core::CancellationToken& token,
    const std::function<void()>& onAlive) {
    std::vector<core::TranscriptSegment> segments;
    QElapsedTimer sinceReport;
    // Started before the analysis, so the first text report has to wait out the interval as well.
    sinceReport.start();
    // The callbacks capture segments and sinceReport by reference, so analyze must make its last
    // callback before it returns.
    module.analyze(
        audioPath, locale,
        [&](const platform::SpeechResult& result) {
            // Called ahead of the throttle, so each result signals life even when its text is not
            // reported.
            if (onAlive) onAlive();
            // While transcribing the fraction stays at 0.5; the text is that
            // of the result alone.
            if ((progress || liveText) && sinceReport.elapsed() > kProgressIntervalMs) {
                const QString text = result.text();
                if (progress) {
                    core::Progress report;
                    report.message = text;
                    report.fraction = 0.5;
                    progress(report);
                }
                // progress may receive an empty message, but liveText is promised non-empty text.
                if (liveText && !text.isEmpty()) liveText(text);
                sinceReport.restart();
            }
            // Outside the throttle, so an unreported result still yields its segment.
            segments.push_back(segmentFromResult(result));
        },
        token,
        [&](const core::Progress&) {
            if (onAlive) onAlive();
        });
    return segments;
}

core::TranscriptSegment SpeechAnalyzerTranscriptionService::segmentFromResult(
    const platform::SpeechResult& result) {
    std::vector<core::WordTiming> words;
    for (const auto& run : result.runs) {
        // Runs that are blank or lack either time cannot become words. The segment text is read
        // from the result, not rebuilt from the words kept here.
        if (run.text.trimmed().isEmpty() || !run.start || !run.end) continue;
        words.push_back(core::WordTiming::make(run.text, *run.start, *run.end));
    }
    const QString text = result.text();
    if (words.empty() && !text.trimmed().isEmpty()) {
        words.push_back(core::WordTiming::make(
            text, result.start, std::max(result.end, result.start + kMinimumWordSeconds)));
    }
    // Without words the result's own times are used, with the end never before the start: 3.0 to
    // 2.5 becomes 3.0 to 3.0. With words, the first start and last end win. Nothing sorts the
    // words, so this relies on runs arriving in time order. Both bounds are read before words is
    // moved away.
    double start = result.start;
    double end = std::max(result.start, result.end);
    if (!words.empty()) {
        start = words.front().start;
        end = words.back().end;
    }
    return core::TranscriptSegment::make(start, end, text, 1.0F, std::move(words));
}

}  // namespace vantorel::transcription
