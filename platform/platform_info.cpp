/*
 * Passes on the processor architecture that QSysInfo reports at run time.
 */
#include "platform/platform_info.h"

#include <QSysInfo>

namespace vantorel::platform {

QString cpuArchitecture() {
    return QSysInfo::currentCpuArchitecture();
}

}  // namespace vantorel::platform
