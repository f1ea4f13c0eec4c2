/*
 * Holds the single definitions behind the header's two log category declarations.
 */
#include "treatments/treatments_logging.h"

Q_LOGGING_CATEGORY(lcAutoGrade, "vantorel.treatments.autograde")
Q_LOGGING_CATEGORY(lcVoiceOver, "vantorel.treatments.voiceover")
