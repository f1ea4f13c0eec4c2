/*
 * Copies the user's choices out of QSettings into a plain value, from which the segmentation's
 * share is then built without touching the settings again.
 */
#include "pipeline/run_settings.h"

#include "pipeline/scan_mode.h"

#include <QSettings>

namespace vantorel::pipeline {

RunSettings RunSettings::stored() {
    const QSettings settings;
    RunSettings out;
    out.semanticMaxDuration = settings.value(QStringLiteral("semanticMaxDuration")).toInt();
    out.semanticMinDuration = settings.value(QStringLiteral("semanticMinDuration")).toInt();
    out.speechRichnessWordThreshold =
        settings.value(QStringLiteral("speechRichnessWordThreshold")).toInt();
    out.semanticCohesionThreshold =
        settings.value(QStringLiteral("semanticCohesionThreshold")).toDouble();
    out.fastPipeline = settings.value(kFastPipelineSetting, false).toBool();
    return out;
}

analysis::SegmentationChoices RunSettings::segmentation() const {
    analysis::SegmentationChoices choices;
    choices.speechRichnessWordThreshold = speechRichnessWordThreshold;
    choices.cohesionThreshold = semanticCohesionThreshold;
    choices.maximumDuration = semanticMaxDuration;
    choices.minimumDuration = semanticMinDuration;
    return choices;
}

}  // namespace vantorel::pipeline
