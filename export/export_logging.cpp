/*
 * Defines the single logging category behind the export's console lines.
 */
#include "export/export_logging.h"

// Qt's logging filter rules match this string, not the variable.
Q_LOGGING_CATEGORY(lcExport, "vantorel.export")
