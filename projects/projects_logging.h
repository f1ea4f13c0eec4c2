#pragma once

#include <QLoggingCategory>

// Logging category of the projects hub; lines start with "[Projects]".
Q_DECLARE_LOGGING_CATEGORY(lcProjects)
