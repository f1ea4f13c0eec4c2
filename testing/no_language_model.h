#pragma once

#include "platform/language_model.h"

// A language model that never answers: every road that asks one runs its
// offline fallback. By default it is not there at all; one that reports itself
// available and still fails every request tests the paths that start model
// work and must survive its failure.
namespace vantorel::testing {

class NoLanguageModel : public platform::LanguageModelBackend {
public:
    explicit NoLanguageModel(bool reportsAvailable = false) : reportsAvailable_(reportsAvailable) {}
    platform::LanguageModelAvailability availability() override {
        platform::LanguageModelAvailability a;
        a.reason = reportsAvailable_ ? platform::LanguageModelAvailability::Reason::available
                                     : platform::LanguageModelAvailability::Reason::serverNotFound;
        return a;
    }
    void invalidateAvailability() override {}
    int contextSize() override { return 4096; }
    std::optional<int> countTokens(const QString&, const core::CancellationToken&) override {
        return {};
    }
    QString generate(const platform::LanguageModelRequest&,
                     const core::CancellationToken&) override {
        throw platform::LanguageModelError(platform::LanguageModelError::Kind::unavailable,
                                           "no model");
    }
    QJsonObject generateGuided(const platform::LanguageModelRequest&, const QString&,
                               const QJsonObject&, const core::CancellationToken&) override {
        throw platform::LanguageModelError(platform::LanguageModelError::Kind::unavailable,
                                           "no model");
    }

private:
    bool reportsAvailable_;
};

}  // namespace vantorel::testing
