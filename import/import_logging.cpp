/*
 * Defines the import area's logging categories under a common name prefix.
 */
#include "import/import_logging.h"

Q_LOGGING_CATEGORY(lcImport, "vantorel.import")
Q_LOGGING_CATEGORY(lcYtDlp, "vantorel.import.ytdlp")
Q_LOGGING_CATEGORY(lcBatchQueue, "vantorel.import.batch")
