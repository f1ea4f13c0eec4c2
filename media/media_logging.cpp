/*
 * Defines the four logging categories the header declares, all under the "vantorel.media" prefix.
 */
#include "media/media_logging.h"

Q_LOGGING_CATEGORY(lcFFmpeg, "vantorel.media.ffmpeg")
Q_LOGGING_CATEGORY(lcExportEngine, "vantorel.media.export")
Q_LOGGING_CATEGORY(lcCFR, "vantorel.media.cfr")
Q_LOGGING_CATEGORY(lcEditingMedia, "vantorel.media.editing")
