#include "pipeline/pipeline_logging.h"

Q_LOGGING_CATEGORY(lcPipeline, "vantorel.pipeline")
