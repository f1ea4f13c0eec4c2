/*
 * Defines the logging category that the brand kit code writes to.
 */
#include "brandkit/brand_kit_logging.h"

Q_LOGGING_CATEGORY(lcBrandKit, "vantorel.brandkit")
