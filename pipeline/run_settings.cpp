#include "pipeline/run_settings.h"

#include "pipeline/scan_mode.h"

#include <QSettings>

namespace vantorel::pipeline {

RunSettings RunSettings::stored() {
    const QSettings settings;
    RunSettings out;
    out.semanticMaxDuration = settings.value(QStringLiteral("semanticMaxDuration")).toInt();
    out.semanticMinDuration = settings.value(QStringLiteral("semanticMinDuration")).toInt();
    out.fastPipeline = settings.value(kFastPipelineSetting, false).toBool();
    return out;
}

}  // namespace vantorel::pipeline
