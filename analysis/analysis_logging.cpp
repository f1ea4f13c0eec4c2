/*
 * Defines the two logging categories used for the analysis messages.
 */
#include "analysis/analysis_logging.h"

Q_LOGGING_CATEGORY(lcAnalysis, "vantorel.analysis")
Q_LOGGING_CATEGORY(lcFacelessVO, "vantorel.analysis.facelessvo")
