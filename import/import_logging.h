#pragma once

#include <QLoggingCategory>

// Logging categories of the import area. Lines start with their bracketed
// tag: "[Import]", "[YTDLP]", "[BatchQueue]".
Q_DECLARE_LOGGING_CATEGORY(lcImport)
Q_DECLARE_LOGGING_CATEGORY(lcYtDlp)
Q_DECLARE_LOGGING_CATEGORY(lcBatchQueue)
