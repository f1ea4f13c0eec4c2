#include "chapters/chapters_logging.h"

Q_LOGGING_CATEGORY(lcChapters, "vantorel.chapters")
