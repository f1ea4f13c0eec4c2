#include "clips/clip_grid_logging.h"

Q_LOGGING_CATEGORY(lcClipGrid, "vantorel.clips")
