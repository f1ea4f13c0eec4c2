#pragma once

#include <QLoggingCategory>

// Lines of the chapter pipeline start with "[Chapters]".
Q_DECLARE_LOGGING_CATEGORY(lcChapters)
