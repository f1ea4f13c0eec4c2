#pragma once

#include <QLoggingCategory>

// Logging categories of the media engine. Lines start with their bracketed
// tag: "[FFmpeg]", "[ExportEngine]", "[CFR]", "[EditingMedia]".
Q_DECLARE_LOGGING_CATEGORY(lcFFmpeg)
Q_DECLARE_LOGGING_CATEGORY(lcExportEngine)
Q_DECLARE_LOGGING_CATEGORY(lcCFR)
Q_DECLARE_LOGGING_CATEGORY(lcEditingMedia)
