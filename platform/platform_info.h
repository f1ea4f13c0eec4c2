#pragma once

#include <QString>

namespace vantorel::platform {

// The processor architecture the application runs on ("x86_64", "arm64", ...).
QString cpuArchitecture();

}  // namespace vantorel::platform
