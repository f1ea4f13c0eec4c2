#include "pipeline/audio_windows.h"
#include "pipeline/clip_generation_service.h"
#include "pipeline/scan_mode.h"

#include "core/project.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::pipeline;
namespace Phase = transcription::TranscriptionProgressPhase;

namespace {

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

TEST(ScanModeTest, SwitchHardwareAndThermalStateChooseTheMode) {
    struct Case {
        bool enabled;
        HardwareProfile hardware;
        ScanMode expected;
    };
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

    const HardwareProfile capable{32, 64000000000ULL, 0};
    {
        ScopedFastSetting unset(std::nullopt);
        EXPECT_EQ(chooseScanMode(capable), ScanMode::overlapped);
    }
    {
        ScopedFastSetting on(true);
        EXPECT_EQ(chooseScanMode(capable), ScanMode::fastParallel);
        EXPECT_EQ(chooseScanMode(HardwareProfile{2, 4000000000ULL, 0}), ScanMode::fastSerial);
    }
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

TEST(AudioWindowsTest, PaddedRangeWindows) {
    struct Case {
        double start, end, margin, limit;
        double windowStart, windowLength;
    };
    const std::vector<Case> cases{
        {10, 20, 2, 21, 8, 13},
        {0, 0.1, 2, 0.2, 0, 0.5},
        {1, 5, 2, 100, 0, 7},
        {50, 60, 2, 40, 48, 0.5},  // past the limit: the half-second floor
    };
    for (const auto& c : cases) {
        const auto w = AudioWindows::paddedRangeWindow(c.start, c.end, c.margin, c.limit);
        EXPECT_DOUBLE_EQ(w.start, c.windowStart) << c.start << "–" << c.end;
        EXPECT_DOUBLE_EQ(w.length, c.windowLength) << c.start << "–" << c.end;
    }
}

TEST(AudioWindowsTest, WindowProgressNeverReportsAFinishedPass) {
    struct Case {
        int i, n;
        double f, expected;
    };
    const std::vector<Case> cases{
        {0, 1, 0.0, 0.102},  {0, 1, 0.5, 0.542},  {0, 1, 1.0, 0.982},
        {2, 4, 0.5, 0.6355}, {3, 4, 1.0, 0.9955}, {0, 0, 1.0, 0.982},  // n 0 counts as 1
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QString, double>> seen;
        AudioWindows::windowTranscriptionProgress(c.i, c.n, [&](const core::Progress& p) {
            seen.emplace_back(p.phase, p.fraction);
        })({{}, {}, c.f});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, Phase::transcribing);
        EXPECT_NEAR(seen[0].second, c.expected, 1e-12) << c.i << "/" << c.n << " at " << c.f;
    }
}

TEST(AudioWindowsTest, RangeAndChunkWindowsAreCutFromTheMaster) {
    QTemporaryDir dir;
    const QString master =
        vantorel::testing::makeToneWav(dir.filePath("master.wav"), 12.0, 16000, 1, 440.0);
    ASSERT_FALSE(master.isEmpty());
    transcription::TranscriptionPassContext context;
    context.project = core::Project::create("Windows", master, 12.0);
    context.windowFolder = dir.filePath("windows");
    transcription::WindowedTranscription passes(context);

    const std::vector<std::pair<double, double>> ranges{{4.0, 6.0}, {0.0, 11.0}};
    const auto padded = AudioWindows::extractPaddedRangeAudio(passes, ranges, 0, master, 2.0, 12.0);
    ASSERT_TRUE(padded.has_value());
    EXPECT_DOUBLE_EQ(padded->windowStart, 2.0);
    EXPECT_DOUBLE_EQ(padded->windowLength, 6.0);
    EXPECT_TRUE(padded->chunk.isTemporary);
    EXPECT_NEAR(vantorel::testing::probeDuration(padded->chunk.path), 6.0, 0.05);
    // The whole master is handed out as it is, not copied.
    const auto whole = AudioWindows::extractPaddedRangeAudio(passes, ranges, 1, master, 2.0, 12.0);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->chunk.path, master);
    EXPECT_FALSE(whole->chunk.isTemporary);
    EXPECT_FALSE(AudioWindows::extractPaddedRangeAudio(passes, ranges, 2, master, 2.0, 12.0));
    EXPECT_FALSE(AudioWindows::extractPaddedRangeAudio(passes, ranges, -1, master, 2.0, 12.0));
    // Without a known length, a window at 0 is cut as asked: handing out the
    // whole master would make it hear the words of every later window too.
    transcription::TranscriptionPassContext unknown = context;
    unknown.project.duration = 0.0;
    transcription::WindowedTranscription unmeasured(unknown);
    const std::vector<std::pair<double, double>> opening{{0.0, 3.0}};
    const auto first =
        AudioWindows::extractPaddedRangeAudio(unmeasured, opening, 0, master, 2.0, 12.0);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->chunk.isTemporary);
    EXPECT_NE(first->chunk.path, master);
    EXPECT_NEAR(vantorel::testing::probeDuration(first->chunk.path), 5.0, 0.05);

    const std::vector<transcription::SpeechActivityDetector::SpeechChunk> chunks{{1.0, 3.5}};
    const auto chunk = AudioWindows::extractSpeechChunkAudio(passes, chunks, 0, master);
    ASSERT_TRUE(chunk.has_value());
    EXPECT_NEAR(vantorel::testing::probeDuration(chunk->path), 2.5, 0.05);
    EXPECT_FALSE(AudioWindows::extractSpeechChunkAudio(passes, chunks, 1, master));
    // A source that cannot be read gives no window instead of an error.
    EXPECT_FALSE(
        AudioWindows::extractSpeechChunkAudio(passes, chunks, 0, dir.filePath("missing.wav")));
    EXPECT_FALSE(AudioWindows::extractPaddedRangeAudio(passes, ranges, 0,
                                                       dir.filePath("missing.mp4"), 2.0, 12.0));
}

TEST(AdaptiveGateTest, PeakWindowsNudgeTheSelection) {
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
