/*
 * Defines the logging category that editor code writes through.
 */
#include "editor/editor_logging.h"

// Logging filter rules match this string, not the C++ name.
Q_LOGGING_CATEGORY(lcEditor, "vantorel.editor")
