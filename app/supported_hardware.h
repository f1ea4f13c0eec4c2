#pragma once

#include <QString>

namespace vantorel::app {

// Whether this machine's processor is one Vantorel supports: 64-bit x86-64 or
// arm64. Anything else gets the blocking screen at launch.
bool isSupportedArchitecture(const QString& cpuArchitecture);
bool isSupportedHardware();

}  // namespace vantorel::app
