/*
 * Defines the logging category under which the frame reader's warnings appear.
 */
#include "treatments/reframe_logging.h"

Q_LOGGING_CATEGORY(lcReframe, "vantorel.treatments.reframe")
