#pragma once

#include <QLoggingCategory>

// Logging goes through Qt categories; each line starts with the component's
// bracketed tag, for example:  qCInfo(lcMedia) << "[FFmpeg] started" << args;
// Areas declare their own categories next to their code with these macros.
Q_DECLARE_LOGGING_CATEGORY(lcApp)  // "[Vantorel]"
Q_DECLARE_LOGGING_CATEGORY(lcDb)   // "[DB]", "[CACHE GUARD]", ...

namespace vantorel::core {
// Installs the console message format (used by the application, not by tests).
void installMessagePattern();
}  // namespace vantorel::core
