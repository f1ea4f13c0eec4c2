#pragma once

#include "platform/speech_engine.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// A speech engine whose recogniser plays back prepared results, for tests of
// the layers above the recogniser (no audio is decoded).
namespace vantorel::testing {

class ScriptedSpeechModule : public platform::SpeechRecognizerModule {
public:
    std::vector<platform::SpeechLocale> locales;
    std::vector<platform::SpeechResult> results;
    // When set, the results of the n-th call (1-based) instead of `results`.
    std::function<std::vector<platform::SpeechResult>(int call)> resultsForCall;
    // Called before results are delivered (may throw, may block on the token).
    std::function<void(const core::CancellationToken&)> beforeResults;
    std::atomic<int> analyzeCalls{0};
    std::atomic<int> installationRequests{0};

    std::vector<platform::SpeechLocale> supportedLocales() const override { return locales; }
    std::unique_ptr<platform::SpeechAssetInstallation> assetInstallationRequest(
        const platform::SpeechLocale&) override {
        ++installationRequests;
        return nullptr;
    }
    void analyze(const QString&, const platform::SpeechLocale&,
                 const std::function<void(const platform::SpeechResult&)>& onResult,
                 const core::CancellationToken& token, const core::ProgressCallback&) override {
        const int call = ++analyzeCalls;
        if (beforeResults) beforeResults(token);
        for (const auto& result : resultsForCall ? resultsForCall(call) : results) {
            token.throwIfCancelled();
            onResult(result);
        }
    }
};

class ScriptedSpeechEngine : public platform::SpeechEngine {
public:
    ScriptedSpeechModule speech;
    ScriptedSpeechModule dictation;

    platform::SpeechRecognizerModule& module(platform::SpeechModuleKind kind) override {
        return kind == platform::SpeechModuleKind::speechTranscriber ? speech : dictation;
    }
};

// A result whose runs are words with time ranges, separated by untimed spaces.
inline platform::SpeechResult timedResult(
    const std::vector<std::tuple<QString, double, double>>& words) {
    platform::SpeechResult result;
    for (const auto& [text, start, end] : words) {
        if (!result.runs.empty()) result.runs.push_back({QStringLiteral(" "), {}, {}});
        result.runs.push_back({text, start, end});
    }
    if (!words.empty()) {
        result.start = std::get<1>(words.front());
        result.end = std::get<2>(words.back());
    }
    return result;
}

// Blocks until the token is cancelled (a hung recogniser).
inline void waitForCancel(const core::CancellationToken& token) {
    while (!token.isCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    token.throwIfCancelled();
}

}  // namespace vantorel::testing
