#pragma once

#include "platform/language_model.h"

// A language model that never answers: every road that asks one runs its
// offline fallback. By default it is not there at all; one that reports itself
// available and still fails every request tests the paths that start model
// work and must survive its failure.
namespace vantorel::testing {

class NoLanguageModel : public platform::AbsentLanguageModel {
public:
    explicit NoLanguageModel(bool reportsAvailable = false) : reportsAvailable_(reportsAvailable) {}
    platform::LanguageModelAvailability availability() override {
        if (!reportsAvailable_) return AbsentLanguageModel::availability();
        platform::LanguageModelAvailability a;
        a.reason = platform::LanguageModelAvailability::Reason::available;
        return a;
    }

private:
    bool reportsAvailable_;
};

}  // namespace vantorel::testing
