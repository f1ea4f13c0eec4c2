#include "montage/montage_logging.h"

Q_LOGGING_CATEGORY(lcMontage, "vantorel.montage")
