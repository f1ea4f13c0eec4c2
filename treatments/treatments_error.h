#pragma once

#include "core/error.h"

namespace vantorel::treatments {

// Failures of the clip treatments (grading, voice-over capture); the message
// is the user's text.
class TreatmentsError : public core::Error {
public:
    using Error::Error;
};

}  // namespace vantorel::treatments
