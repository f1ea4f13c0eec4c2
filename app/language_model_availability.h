#pragma once

#include "platform/language_model.h"
#include "ui/app_error_handler.h"

namespace vantorel::app {

// How the language-model layer's answer maps onto the banner's four cases:
// no server found with no address set -> not enabled; a server without a
// loaded model -> not ready; a set address that does not answer, or a
// missing model -> unavailable.
ui::LanguageModelAvailability mapLanguageModelAvailability(
    const platform::LanguageModelAvailability& availability, bool addressConfigured);

// The error handler's probe: asks the shared backend off the GUI thread.
ui::AppErrorHandler::AvailabilityProbe languageModelAvailabilityProbe();

}  // namespace vantorel::app
