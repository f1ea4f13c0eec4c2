#pragma once

#include <QLoggingCategory>

// Lines start with their bracketed tag: "[TopicSummary]", "[LLM UNAVAILABLE]",
// "[LLM BENCHMARK]", "[LLM TITLE DEDUPLICATION]", "[BoundaryRefine]", ...
Q_DECLARE_LOGGING_CATEGORY(lcLanguage)
