/*
 * Defines the logging category whose name lets filter rules select hand-off messages.
 */
#include "export/handoff/handoff_logging.h"

Q_LOGGING_CATEGORY(lcHandoff, "vantorel.export.handoff")
