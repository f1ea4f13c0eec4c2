#pragma once

#include <QLoggingCategory>

// Lines start with their bracketed tag: "[ClipGrid]", "[Titles]".
Q_DECLARE_LOGGING_CATEGORY(lcClipGrid)
