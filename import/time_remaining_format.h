#pragma once

#include <QString>

namespace vantorel::importer {

// Remaining time of a positive number of seconds, truncated to whole
// seconds: "45s", "5m 30s", "2h 5m" (seconds are not shown from an hour on).
QString formatTimeRemaining(double seconds);

}  // namespace vantorel::importer
