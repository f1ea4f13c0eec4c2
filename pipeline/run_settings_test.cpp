/*
 * Writes known values to QSettings and checks that they come back in one RunSettings value. A
 * second test checks how ClipGenerationService limits the clip lengths in such a value. The first
 * test works on the settings store itself and clears its keys before and after, while the second
 * builds its values in place.
 */
#include "pipeline/run_settings.h"

#include "pipeline/clip_generation_service.h"
#include "pipeline/scan_mode.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace vantorel::pipeline {
namespace {

const char* const kKeys[] = {"semanticMaxDuration", "semanticMinDuration",
                             "speechRichnessWordThreshold", "semanticCohesionThreshold"};

TEST(RunSettingsTest, ReadsEveryChoiceOnceAndHandsTheSegmentationItsShare) {
    QSettings settings;
    // Values left in the store would hide the defaults, so all five keys go first.
    for (const char* key : kKeys) settings.remove(QLatin1String(key));
    settings.remove(kFastPipelineSetting);
    EXPECT_EQ(RunSettings::stored(), RunSettings{});

    settings.setValue(QStringLiteral("semanticMaxDuration"), 75);
    settings.setValue(QStringLiteral("semanticMinDuration"), 18);
    settings.setValue(QStringLiteral("speechRichnessWordThreshold"), 55);
    settings.setValue(QStringLiteral("semanticCohesionThreshold"), 0.6);
    settings.setValue(kFastPipelineSetting, true);
    // Read before the keys are removed, so the checks below run on the value alone.
    const RunSettings stored = RunSettings::stored();
    for (const char* key : kKeys) settings.remove(QLatin1String(key));
    settings.remove(kFastPipelineSetting);

    EXPECT_EQ(stored, (RunSettings{.semanticMaxDuration = 75,
                                   .semanticMinDuration = 18,
                                   .speechRichnessWordThreshold = 55,
                                   .semanticCohesionThreshold = 0.6,
                                   .fastPipeline = true}));
    EXPECT_EQ(stored.segmentation(),
              (analysis::SegmentationChoices{.speechRichnessWordThreshold = 55,
                                             .cohesionThreshold = 0.6,
                                             .maximumDuration = 75,
                                             .minimumDuration = 18}));
}

TEST(RunSettingsTest, ClipLengthsAreClamped) {
    // The same number is stored as both lengths. The maximum comes out between 30 and 120, the
    // minimum between 10 and 30: 45 stays 45 as a maximum but becomes 30 as a minimum, and an
    // unset 0 gives 30 and 10.
    const struct {
        int stored;
        int maximum;
        double minimum;
    } cases[] = {{0, 30, 10},  {25, 30, 25},   {30, 30, 30},
                 {45, 45, 30}, {300, 120, 30}, {5, 30, 10}};
    for (const auto& c : cases) {
        const RunSettings settings{.semanticMaxDuration = c.stored,
                                   .semanticMinDuration = c.stored};
        EXPECT_EQ(ClipGenerationService::semanticMaxSetting(settings), c.maximum) << c.stored;
        EXPECT_EQ(ClipGenerationService::semanticMinSetting(settings), c.minimum) << c.stored;
    }
}

}  // namespace
}  // namespace vantorel::pipeline
