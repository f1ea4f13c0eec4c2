/*
 * Declares the analysis logging categories so several sources can share them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAnalysis)    // "[Analysis]", "[Scan]"
Q_DECLARE_LOGGING_CATEGORY(lcFacelessVO)  // "[FacelessVO]"
