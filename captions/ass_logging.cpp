/*
 * Defines the logging categories declared in the header, whose names Qt's logging rules can switch
 * on or off.
 */
#include "captions/ass_logging.h"

Q_LOGGING_CATEGORY(lcASSGenerator, "vantorel.captions.ass")
Q_LOGGING_CATEGORY(lcCaptionEngine, "vantorel.captions.engine")
Q_LOGGING_CATEGORY(lcEmojiOverlay, "vantorel.captions.emoji")
Q_LOGGING_CATEGORY(lcFillerCuts, "vantorel.captions.fillercuts")
Q_LOGGING_CATEGORY(lcCaptionTranslation, "vantorel.captions.translation")
