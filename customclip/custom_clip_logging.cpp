/*
 * Defines the logging category under which custom clip messages are filtered.
 */
#include "customclip/custom_clip_logging.h"

Q_LOGGING_CATEGORY(lcCustomClip, "vantorel.customclip")
