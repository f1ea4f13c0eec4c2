#pragma once

#include <QLoggingCategory>

// Lines of the custom clip creator start with "[CustomClip]".
Q_DECLARE_LOGGING_CATEGORY(lcCustomClip)
