/*
 * Checks the choice of scan mode, the thermal rating behind it, and how peak windows move selected
 * clips. The mode tests feed made-up hardware profiles, so their results do not depend on the
 * machine, apart from one measured profile that is checked for plausible ranges. The clip tests
 * pass a single candidate through the gate and compare its times with and without a peak nearby.
 */
#include "pipeline/clip_generation_service.h"
#include "pipeline/run_settings.h"
#include "pipeline/scan_mode.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace vantorel;
using namespace vantorel::pipeline;

namespace {

// Sets or clears the switch for one scope. The destructor removes the key and does not restore an
// earlier value, so the switch ends up unset.
struct ScopedFastSetting {
    explicit ScopedFastSetting(std::optional<bool> value) {
        if (value)
            QSettings().setValue(kFastPipelineSetting, *value);
        else
            QSettings().remove(kFastPipelineSetting);
    }
    ~ScopedFastSetting() { QSettings().remove(kFastPipelineSetting); }
};

}  // namespace

// The overlapped scan takes a core of the transcription's only where the
// speech keeps two or more beside it: on two cores it would have one.
TEST(ScanModeTest, ThePictureScanHoldsACoreBackOnlyWhereTheSpeechKeepsTwo) {
    const std::vector<std::pair<int, int>> heldOnCores = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {8, 1}};
    for (const auto& [cores, held] : heldOnCores)
        EXPECT_EQ(coresHeldForPictureScan(cores), held) << cores << " core(s)";
}

TEST(ScanModeTest, SwitchHardwareAndThermalStateChooseTheMode) {
    struct Case {
        bool enabled;
        HardwareProfile hardware;
        ScanMode expected;
    };
    // Rows sit on either side of each limit. With 12 cores, memory decides: 32,000,000,000 bytes
    // is enough and 31,999,999,999 is not. With 8,000,000,000 bytes, cores decide: 14 is enough
    // and 13 is not. Any thermal state above 0 turns a capable machine to serial.
    const std::vector<Case> cases{
        {false, {32, 64000000000ULL, 0}, ScanMode::overlapped},
        {true, {12, 32000000000ULL, 0}, ScanMode::fastParallel},
        {true, {12, 32000000000ULL, 1}, ScanMode::fastSerial},
        {true, {12, 31999999999ULL, 0}, ScanMode::fastSerial},
        {true, {14, 8000000000ULL, 0}, ScanMode::fastParallel},
        {true, {13, 8000000000ULL, 0}, ScanMode::fastSerial},
        {true, {16, 8000000000ULL, 3}, ScanMode::fastSerial},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseScanMode(c.enabled, c.hardware), c.expected)
            << c.enabled << " " << c.hardware.cores << " " << c.hardware.memoryBytes << " "
            << c.hardware.thermalState;

    // A run reads the switch from the settings once; off unless stored.
    const std::optional<HardwareProfile> capable = HardwareProfile{32, 64000000000ULL, 0};
    {
        ScopedFastSetting unset(std::nullopt);
        EXPECT_EQ(chooseScanMode(RunSettings::stored().fastPipeline, capable),
                  ScanMode::overlapped);
    }
    {
        ScopedFastSetting on(true);
        EXPECT_EQ(chooseScanMode(RunSettings::stored().fastPipeline, capable),
                  ScanMode::fastParallel);
        // With the switch on, two cores and 4,000,000,000 bytes miss both limits, so the mode is
        // serial even at a nominal thermal state.
        EXPECT_EQ(chooseScanMode(RunSettings::stored().fastPipeline,
                                 std::optional(HardwareProfile{2, 4000000000ULL, 0})),
                  ScanMode::fastSerial);
    }
    // The real machine's values are unknown to the test, so ranges are checked instead of exact
    // numbers.
    const HardwareProfile here = HardwareProfile::measure();
    EXPECT_GE(here.cores, 1);
    EXPECT_GT(here.memoryBytes, 0u);
    EXPECT_GE(here.thermalState, 0);
    EXPECT_LE(here.thermalState, 3);
}

TEST(ScanModeTest, ThermalStateFromTripPoints) {
    const std::vector<ThermalTrip> trips{
        {"active", 50000}, {"passive", 80000}, {"hot", 95000}, {"critical", 105000}};
    EXPECT_EQ(thermalStateOf(60000, trips), 0);  // fans only
    EXPECT_EQ(thermalStateOf(80000, trips), 1);
    EXPECT_EQ(thermalStateOf(96000, trips), 2);
    EXPECT_EQ(thermalStateOf(105000, trips), 3);
    EXPECT_EQ(thermalStateOf(90000, {}), 0);
    EXPECT_EQ(thermalStateOf(30000, {{"critical", 0}}), 0);  // placeholder trip
}

TEST(AdaptiveGateTest, PeakWindowsNudgeTheSelection) {
    // The candidate meets the gate's starting thresholds: hook energy 0.5 against 0.40 and
    // coherence 1.0 against 0.80. Its times can therefore be checked without the filter dropping
    // it.
    core::ClipResult c;
    c.startTime = 100;
    c.endTime = 120;
    c.score = 50;
    c.hookEnergy = 0.5;
    c.coherencePenalty = 1.0;
    const core::ScoredTimeRange peak{100.5, 101.5, 0.8, 0.0, 0.3, 0.6};
    auto out =
        ClipGenerationService::applyAdaptiveGate({c}, 600, 3, 30, {}, {}, {}, {peak}, {}, {});
    ASSERT_EQ(out.size(), 1u);
    // Both ends move 3.6 seconds earlier, so the clip keeps its length of 20 seconds.
    EXPECT_NEAR(out[0].startTime, 96.4, 1e-9);
    EXPECT_NEAR(out[0].endTime, 116.4, 1e-9);
    // Without peaks, or with a peak out of reach, nothing moves.
    out = ClipGenerationService::applyAdaptiveGate({c}, 600, 3, 30, {}, {}, {}, {}, {}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].startTime, 100);
    const core::ScoredTimeRange far{300, 301, 0.9, 0.0, {}, {}};
    out = ClipGenerationService::applyAdaptiveGate({c}, 600, 3, 30, {}, {}, {}, {far}, {}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].endTime, 120);
    // An unknown duration caps the nudge at the selection's own end.
    const auto capped = ClipGenerationService::nudgeTowardPeaks({c}, 0, 30, {peak}, {});
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_LE(capped[0].endTime, 120.0);
}
