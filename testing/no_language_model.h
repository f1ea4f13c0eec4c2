#pragma once

#include "platform/language_model.h"

// A language model that is never there: every road that asks one runs its
// offline fallback. For tests of areas that talk to the model.
namespace vantorel::testing {

class NoLanguageModel : public platform::LanguageModelBackend {
public:
    platform::LanguageModelAvailability availability() override {
        platform::LanguageModelAvailability a;
        a.reason = platform::LanguageModelAvailability::Reason::serverNotFound;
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
};

}  // namespace vantorel::testing
