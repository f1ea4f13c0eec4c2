/*
 * Defines the captions logging categories; transcript messages below warning level are off by
 * default.
 */
#include "captions/captions_logging.h"

Q_LOGGING_CATEGORY(lcCaptions, "vantorel.captions")
Q_LOGGING_CATEGORY(lcCaptionTiming, "vantorel.captions.timing")
Q_LOGGING_CATEGORY(lcCaptionTranscript, "vantorel.captions.transcript", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBrandKitFonts, "BrandKitFonts")
