#include "language/language_logging.h"

Q_LOGGING_CATEGORY(lcLanguage, "vantorel.language")
