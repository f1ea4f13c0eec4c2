#pragma once

#include <QLoggingCategory>

// Logging categories of the clip treatments. Lines start with their bracketed
// tag: "[AutoGrade]", "[VoiceOver]".
Q_DECLARE_LOGGING_CATEGORY(lcAutoGrade)
Q_DECLARE_LOGGING_CATEGORY(lcVoiceOver)
