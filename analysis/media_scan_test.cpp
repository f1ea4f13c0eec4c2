/*
 * Runs the video and audio scanners on small generated clips whose cuts, loud stretches and
 * movements are known in advance, and compares the results with those times. The clips go into one
 * temporary folder that the suite shares. Some tests drive a single scanner, others call
 * ContentScanService::scanAll, which returns loudness, saliency, feature prints, actions and sound
 * events together. Where both routes are compared they must agree on sampling times and counts, so
 * a change to one reader has to be carried to the other.
 */
#include "analysis/asmr_audio_analyzer.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/content_scan_service.h"
#include "analysis/heuristic_scanner_service.h"
#include "analysis/scan_test_media.h"
#include "analysis/scene_segmentation_service.h"
#include "analysis/unified_visual_scanner_service.h"
#include "analysis/visual_action_scanner.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <future>
#include <iostream>

using namespace vantorel::analysis;

// Holds the folder for the generated clips: made once before the first test and removed with its
// files after the last, since deleting a QTemporaryDir deletes its contents. Two clips given the
// same file name land on the same path, so a new clip needs a name of its own.
class ScanMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = new QTemporaryDir; }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString folder() { return dir_->path(); }
    static inline QTemporaryDir* dir_ = nullptr;
};

TEST_F(ScanMedia, ShotBoundariesAtTheCutsOfDistinctScenes) {
    const QString path = testmedia::scenesVideo(folder());
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    // Twenty samples over about 20 s put one print in each second. With scenes of 4 s, prints 0 to
    // 3 belong to the first scene, 4 to 7 to the second, and so on.
    const auto [prints, times] =
        SceneSegmentationService::shared().sampleFeaturePrints(path, info, 20, info.duration, {});

    // The numbers behind the distance cut-offs: neighbours inside a shot
    // and across a cut.
    double insideMax = 0.0;
    double acrossMin = 1.0;
    for (std::size_t i = 1; i < prints.size(); ++i) {
        const auto d = UnifiedVisualScannerService::distance(prints[i - 1], prints[i]);
        ASSERT_TRUE(d) << i;
        std::cout << "[calibration] " << i - 1 << "→" << i << " " << *d << "\n";
        // Pair i joins samples i - 1 and i, so i = 4 compares second 3 with second 4 across the
        // first cut, while i = 5 stays inside the second scene.
        if (i % 4 == 0) {
            acrossMin = std::min(acrossMin, *d);
        } else {
            insideMax = std::max(insideMax, *d);
        }
    }
    std::cout << "[calibration] inside a shot ≤ " << insideMax << ", across a cut ≥ " << acrossMin
              << "\n";
    // Every cut lies above the boundary. The fastest shot, life settling from
    // its random start, can come within a few hundredths of it either way; a
    // one-second piece it splits off joins its neighbour (shots are at least
    // 2 s), so the scenes below still come out whole.
    EXPECT_GT(acrossMin, UnifiedVisualScannerService::shotBoundaryThreshold);
    EXPECT_LT(insideMax, 0.35);

    // Passing 10 still gives five segments, so the argument does not force extra splits. Passing
    // 0, as at the end of the test, gives an empty list and not one whole segment.
    const auto segments = SceneSegmentationService::shared().segmentScenes(path, info.duration, 10);
    std::vector<double> starts;
    for (const auto& s : segments) starts.push_back(s.startTime);
    EXPECT_EQ(starts, (std::vector<double>{0, 4, 8, 12, 16}));
    // The end follows the probed duration, which need not be exactly 20 s for an encoded file,
    // hence the tolerance.
    EXPECT_NEAR(segments.back().endTime, 20.0, 0.2);
    EXPECT_TRUE(SceneSegmentationService::shared().segmentScenes(path, info.duration, 0).empty());
}

TEST_F(ScanMedia, CutsBetweenCloseSolidColours) {
    // Red and dark red share a hue and differ in brightness, yet the cut between them at 3 s must
    // still be found.
    const QString path = vantorel::testing::makeSceneVideo(
        QDir(folder()).filePath("colours.mp4"), {"red", "darkred", "orange", "blue"}, 3.0);
    ASSERT_FALSE(path.isEmpty());
    const auto segments = SceneSegmentationService::shared().segmentScenes(path, 12.0, 10);
    std::vector<double> starts;
    for (const auto& s : segments) starts.push_back(s.startTime);
    EXPECT_EQ(starts, (std::vector<double>{0, 3, 6, 9}));
}

TEST_F(ScanMedia, StillVideoIsOneCoherentSegment) {
    const QString path = testmedia::faceVideo(folder(), false, 12.0);
    ASSERT_FALSE(path.isEmpty());
    const auto segments = SceneSegmentationService::shared().segmentScenes(path, 12.0, 3);
    // Nothing changes in the picture, so the clip must stay whole although 3 is passed as the
    // count.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_DOUBLE_EQ(segments[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(segments[0].endTime, 12.0);
    EXPECT_NEAR(segments[0].coherenceScore, 1.0, 1e-3);
    EXPECT_NEAR(segments[0].motionScore, 0.0, 1e-3);
    EXPECT_EQ(segments[0].internalShotCount, 0);
}

TEST_F(ScanMedia, UnifiedScanGivesWindowsAndShots) {
    const QString path = testmedia::scenesVideo(folder());
    ASSERT_FALSE(path.isEmpty());
    std::vector<double> fractions;
    const auto [ranges, segments] = UnifiedVisualScannerService::shared().analyzeVideo(
        path, 20.0, 2, 5.0, {},
        [&](const vantorel::core::Progress& p) { fractions.push_back(p.fraction); });
    EXPECT_EQ(ranges.size(), 2u);
    EXPECT_EQ(segments.size(), 5u);
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(ScanMedia, LoudWindowsWhereTheSoundIsLoud) {
    const QString path = testmedia::loudnessVideo(folder());
    ASSERT_FALSE(path.isEmpty());
    const auto scan =
        ContentScanService::scanAll(path, {}, {}, ContentScanService::Scope::highlightSignals);
    ASSERT_EQ(scan.loudnessPerSecond.size(), 10u);
    for (std::size_t s = 0; s < 10; ++s) {
        // Seconds 4 and 5 are the loud ones. Seconds 3 and 6 are left unchecked, since the loud
        // stretch may spill over its edges, so the low limit applies to 0 to 2 and 7 to 9.
        if (s == 4 || s == 5) {
            EXPECT_GT(scan.loudnessPerSecond[s], 0.9) << s;
        } else if (s != 3 && s != 6) {
            EXPECT_LT(scan.loudnessPerSecond[s], 0.2) << s;
        }
    }
    const auto ranges = HeuristicScannerService::findHighlightWindows(
        scan.loudnessPerSecond, scan.visual.saliencyPerSecond, 1, {}, 0, scan.duration, 2.0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].startTime, 4.0);
}

// The highlight scope gives the same loudness and saliency as the whole scan,
// without the analyses it leaves out.
TEST_F(ScanMedia, HighlightScopeKeepsTheSignalsOfTheWholeScan) {
    for (const QString& path :
         {testmedia::loudnessVideo(folder()), testmedia::movingBoxVideo(folder())}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(path.isEmpty());
        const auto whole = ContentScanService::scanAll(path);
        std::vector<double> fractions;
        const auto highlights = ContentScanService::scanAll(
            path, [&](const vantorel::core::Progress& p) { fractions.push_back(p.fraction); }, {},
            ContentScanService::Scope::highlightSignals);
        // Compared without a tolerance: both scopes must sample and scale alike, or a highlight
        // window chosen from the short scan could differ from one chosen from the whole scan.
        EXPECT_EQ(highlights.loudnessPerSecond, whole.loudnessPerSecond);
        EXPECT_EQ(highlights.visual.saliencyPerSecond, whole.visual.saliencyPerSecond);
        EXPECT_DOUBLE_EQ(highlights.duration, whole.duration);
        EXPECT_TRUE(highlights.actions.empty());
        for (const auto& print : highlights.visual.featurePrints) EXPECT_FALSE(print.has_value());
        ASSERT_FALSE(fractions.empty());
        // Equal neighbours count as sorted, so progress may stand still but must not run
        // backwards.
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    }
}

TEST_F(ScanMedia, ConcurrentScansKeepTheirOwnScores) {
    const QString loud = testmedia::loudnessVideo(folder());
    const QString box = testmedia::movingBoxVideo(folder());
    HeuristicScannerService service;
    // Runs on two threads against one service, so keepScores has to cope with parallel calls; the
    // key keeps the two sets of scores apart.
    const auto scanAndKeep = [&](const QString& path, const QString& key) {
        auto scan =
            ContentScanService::scanAll(path, {}, {}, ContentScanService::Scope::highlightSignals);
        service.keepScores(key, scan.loudnessPerSecond, scan.visual.saliencyPerSecond);
        return scan;
    };
    // The async policy forces a separate thread. With the default policy the work could be put off
    // until get(), and the scans would run one after the other.
    auto a = std::async(std::launch::async, [&] { return scanAndKeep(loud, "A"); });
    auto b = std::async(std::launch::async, [&] { return scanAndKeep(box, "B"); });
    const auto ra = a.get();
    const auto rb = b.get();
    EXPECT_EQ(service.cachedScores("A").first, ra.loudnessPerSecond);
    EXPECT_EQ(service.cachedScores("B").second, rb.visual.saliencyPerSecond);
    EXPECT_EQ(rb.loudnessPerSecond, std::vector<double>(9, 0.0));  // no sound: zeros, padded
    EXPECT_GT(service.averageAudioScore(4, 5, "A"), 0.9);
    EXPECT_DOUBLE_EQ(service.averageAudioScore(4, 5, "B"), 0.0);
    // A key without scores answers a neutral 0.5, whereas the soundless clip under B is known and
    // answers 0.0. Once forgotten, A drops from above 0.9 to that 0.5.
    service.forget("A");
    EXPECT_DOUBLE_EQ(service.averageAudioScore(4, 5, "A"), 0.5);
}

TEST_F(ScanMedia, MotionPeaksWhereThePatternMoves) {
    const QString path = testmedia::movingBoxVideo(folder());
    ASSERT_FALSE(path.isEmpty());
    const auto events = VisualActionScanner::scanActions(path, 1.0);
    ASSERT_EQ(events.size(), 9u);
    for (const auto& e : events) {
        // The end is exclusive: events at 3, 4 and 5 s must be strong, and the one at 6 s must
        // already be still.
        const bool moving = e.time >= 3.0 && e.time < 6.0;
        if (moving) {
            EXPECT_GT(e.motionMagnitude, 0.5) << e.time;
        } else {
            EXPECT_LT(e.motionMagnitude, 0.1) << e.time;
        }
    }
    double largest = 0.0;
    for (const auto& e : events) largest = std::max(largest, e.motionMagnitude);
    EXPECT_DOUBLE_EQ(largest, 1.0);
}

TEST_F(ScanMedia, ActionRequestTimesPairFramesAndCutAtTheEnd) {
    // Each step asks for a frame and a partner 0.1 s later, so 2.5 s at steps of 1 s gives pairs
    // at 0, 1 and 2.
    EXPECT_EQ(VisualActionScanner::requestTimes(2.5, 1.0),
              (std::vector<double>{0, 0.1, 1, 1.1, 2, 2.1}));
    // The partner of 1 would be 1.1, past the end, so it is pulled back to 1.05 and the pair is
    // kept.
    EXPECT_EQ(VisualActionScanner::requestTimes(1.05, 1.0), (std::vector<double>{0, 0.1, 1, 1.05}));
    EXPECT_TRUE(VisualActionScanner::requestTimes(0.0, 1.0).empty());
    const VisualActionEvent event{1.0, 0.25, 0.75, 0.5};
    EXPECT_EQ(VisualActionEvent::fromJson(event.toJson()), event);
    QJsonObject missing = event.toJson();
    // A missing field must throw; read as 0 it would pass for a real position.
    missing.remove("salientY");
    EXPECT_THROW(VisualActionEvent::fromJson(missing), std::exception);
}

TEST_F(ScanMedia, StillVideoHasNoMotion) {
    const QString path = testmedia::faceVideo(folder(), false, 3.0);
    const auto events = VisualActionScanner::scanActions(path, 1.0);
    // A lack of motion shows in the magnitudes and not in a shorter list: the clip still gives one
    // event per second.
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_DOUBLE_EQ(e.motionMagnitude, 0.0);
        EXPECT_DOUBLE_EQ(e.salientX, 0.5);
    }
}

TEST_F(ScanMedia, SoundEventsOnGeneratedSounds) {
    // A 2 ms burst opens each quarter second, which makes 20 bursts in 5 s, each six full waves at
    // 3000 Hz. The commas are escaped because a bare comma separates filters in an ffmpeg filter
    // description.
    const QString clicks = testmedia::soundFile(
        folder(), "clicks",
        "aevalsrc=exprs=if(lt(mod(t\\,0.25)\\,0.002)\\,0.9*sin(2*PI*3000*t)\\,0):s=44100:d=5");
    const auto clickScan =
        AudioEventScanner::scanASMRPipeline(clicks, asmrTargetSoundIdentifiers());
    ASSERT_FALSE(clickScan.toolEvents.empty());
    for (const auto& e : clickScan.toolEvents) {
        EXPECT_TRUE(e.identifier == "click" || e.identifier == "tap") << e.identifier.toStdString();
        EXPECT_GT(e.confidence, 0.6);
    }

    const QString tone =
        testmedia::soundFile(folder(), "tone", "sine=frequency=330:sample_rate=44100:duration=5");
    const auto toneScan = AudioEventScanner::scanASMRPipeline(tone, asmrTargetSoundIdentifiers());
    EXPECT_TRUE(toneScan.toolEvents.empty());
    EXPECT_GT(toneScan.backdrop.musicFraction, 0.8);
    EXPECT_GT(toneScan.backdrop.windowCount, 5);

    const QString speech =
        vantorel::testing::makeTalkVideo(QDir(folder()).filePath("talk.mp4"),
                                         "Every morning we check the numbers, then we write a "
                                         "short note about what changed and why.");
    const auto talkScan = AudioEventScanner::scanASMRPipeline(speech, asmrTargetSoundIdentifiers());
    EXPECT_GT(talkScan.backdrop.speechFraction, 0.5);

    // A file that cannot be opened throws, so a caller can tell it from one that was scanned and
    // held no events.
    EXPECT_THROW(AudioEventScanner::scanASMRPipeline(QDir(folder()).filePath("missing.wav"), {}),
                 AudioEventScanner::AudioScannerError);
}

TEST_F(ScanMedia, QuietContentAudioOfGeneratedSound) {
    const QString silence =
        testmedia::soundFile(folder(), "silence", "anullsrc=r=22050:cl=mono:d=3");
    const auto silent = ASMRAudioAnalyzer::shared().analyzeAudio(silence, 3.0);
    EXPECT_EQ(silent.combinedScore, std::vector<double>(3, 0.0));
    EXPECT_FALSE(silent.isLikelyMusicBed);  // silence is no music bed
    EXPECT_FALSE(silent.isLikelyASMR);

    const QString tone =
        testmedia::soundFile(folder(), "tone", "sine=frequency=330:sample_rate=44100:duration=5");
    const auto music = ASMRAudioAnalyzer::shared().analyzeAudio(tone, 5.0);
    EXPECT_EQ(music.combinedScore.size(), 5u);
    EXPECT_EQ(music.onsetEvents.size(), 5u);  // each second starts from a previous level of 0

    // Covers two edges at once: a missing audio track is no error, and 3.7 s gives 3 values
    // because the part second is dropped.
    vantorel::testing::VideoFixture noSound;
    noSound.withAudio = false;
    noSound.seconds = 3.7;
    const QString video =
        vantorel::testing::makeVideo(QDir(folder()).filePath("nosound.mp4"), noSound);
    EXPECT_EQ(ASMRAudioAnalyzer::shared().analyzeAudio(video, 3.7).textureScore.size(), 3u);
}

TEST_F(ScanMedia, OneDecodeFeedsEveryScan) {
    const QString path = testmedia::movingBoxVideo(folder());
    ASSERT_FALSE(path.isEmpty());
    const auto result = ContentScanService::scanAll(path);
    // The clip lasts 9 s, so the per-second lists have nine entries each and an index means the
    // same second in all of them, which the comparison with the separate scan relies on.
    EXPECT_EQ(result.visual.featurePrints.size(), 9u);
    for (const auto& print : result.visual.featurePrints) EXPECT_TRUE(print.has_value());
    EXPECT_EQ(result.visual.saliencyPerSecond.size(), 9u);
    ASSERT_EQ(result.actions.size(), 9u);
    // The same motion as the visual action scan alone (which decodes grey).
    const auto alone = VisualActionScanner::scanActions(path, 1.0);
    for (std::size_t i = 0; i < alone.size(); ++i) {
        // Grey frames give slightly different pixel values from colour ones, so magnitudes may lie
        // up to 0.1 apart.
        EXPECT_NEAR(result.actions[i].motionMagnitude, alone[i].motionMagnitude, 0.1) << i;
    }
    EXPECT_EQ(result.loudnessPerSecond, std::vector<double>(9, 0.0));
    EXPECT_EQ(result.soundEvents.backdrop.windowCount, 0);
}

// A video long enough to be read in stretches side by side loses no frame to
// the cuts between them: every sample has its print and every pair its
// motion, in the content scan and in the scanners that read on their own.
TEST_F(ScanMedia, StretchedReadsMissNoSampleOrPair) {
    // Small frames at a low rate keep the clip quick to make and read: 65 s at 10 frames a second
    // is 650 frames. Neighbours are then 0.1 s apart, the same as the two frames of a motion pair,
    // so one frame dropped between stretches could cost a pair.
    vantorel::testing::VideoFixture spec;
    spec.seconds = 65.0;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    const QString path =
        vantorel::testing::makeVideo(QDir(folder()).filePath("long_stretched.mp4"), spec);
    ASSERT_FALSE(path.isEmpty());
    const MediaInfo info = probeMedia(path);
    const auto all = ContentScanService::scanAll(path);
    ASSERT_FALSE(all.visual.featurePrints.empty());
    for (const auto& print : all.visual.featurePrints) EXPECT_TRUE(print.has_value());
    EXPECT_EQ(all.actions.size(), 65u);
    const auto alone = VisualActionScanner::scanActions(path, 1.0);
    ASSERT_EQ(alone.size(), 65u);
    // Equal counts are not enough: both readers must ask for the same instants, or events with the
    // same index would describe different moments.
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_DOUBLE_EQ(alone[i].time, all.actions[i].time) << i;
    // The scanner's own rule sets the number of prints here, so only their presence is checked,
    // while saliency keeps one value per second.
    const auto unified = UnifiedVisualScannerService::shared().scanVideo(
        path, info, UnifiedVisualScannerService::sampleCount(info.duration), info.duration, {}, {});
    ASSERT_FALSE(unified.featurePrints.empty());
    for (const auto& print : unified.featurePrints) EXPECT_TRUE(print.has_value());
    EXPECT_EQ(unified.saliencyPerSecond.size(), 65u);
}
