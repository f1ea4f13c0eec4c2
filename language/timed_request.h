#pragma once

#include "core/with_timeout.h"
#include "language/llm_service.h"

// A structured model request raced against a time limit with core::withTimeout:
// at the limit the request is cancelled and, once it has stopped, the caller
// gets LLMError::inferenceFailed("Timed out after Ns"). The operation's own
// errors pass through unchanged.
namespace vantorel::language {

template <typename T>
T respondStructuredWithin(const LLMService& llm, const ModelPrompt& prompt, double seconds,
                          const core::CancellationToken& token) {
    try {
        return core::withTimeout(
            seconds,
            [&](const core::CancellationToken& t) { return llm.respondStructured<T>(prompt, t); },
            token);
    } catch (const core::TimeoutError& e) {
        throw LLMError::inferenceFailed(e.userMessage());
    }
}

}  // namespace vantorel::language
