/*
 * Compares the processor name, case included, with three accepted spellings, two of them for
 * 64-bit ARM.
 */
#include "app/supported_hardware.h"

#include "platform/platform_info.h"

namespace vantorel::app {

bool isSupportedArchitecture(const QString& arch) {
    return arch == QLatin1String("x86_64") || arch == QLatin1String("arm64") ||
           arch == QLatin1String("aarch64");
}

bool isSupportedHardware() {
    // Set but empty still counts as set, and gives false.
    if (qEnvironmentVariableIsSet("VANTOREL_TEST_ARCH"))
        return isSupportedArchitecture(qEnvironmentVariable("VANTOREL_TEST_ARCH"));
    return isSupportedArchitecture(platform::cpuArchitecture());
}

}  // namespace vantorel::app
