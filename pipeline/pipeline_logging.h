#pragma once

#include <QLoggingCategory>

// Lines start with their bracketed tag: "[TIMER]", "[SemanticPack]",
// "[AdaptiveGate]", "[BoundaryGate]", "[Titles]", "[Proxy]", ...
Q_DECLARE_LOGGING_CATEGORY(lcPipeline)
