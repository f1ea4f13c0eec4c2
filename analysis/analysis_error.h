#pragma once

#include "core/error.h"

namespace vantorel::analysis {

// Failures of the scanners and analyzers; the message is the user's text.
class AnalysisError : public core::Error {
public:
    using Error::Error;
};

}  // namespace vantorel::analysis
