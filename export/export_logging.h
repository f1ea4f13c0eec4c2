#pragma once

#include <QLoggingCategory>

// Console lines of the export: "[Export]" for one clip, "[Batch Export]" for
// a run of clips, "[Handoff]" for the editor hand-off.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
