/*
 * Runs face sampling, the profile rules and keyframe analysis, mostly on short videos generated
 * into temporary directories. One content scan yields both the face frames and the feature prints,
 * and the tests compare these with what separate seeks or decodes of the same file give. Prints
 * handed to keepScannedPrints outlive any single service object, so in the last test the order of
 * the calls decides which prints each analysis returns.
 */
#include "analysis/content_scan_service.h"
#include "analysis/faceless_voice_over_profile.h"
#include "analysis/media_pipes.h"
#include "analysis/scan_test_media.h"
#include "analysis/visual_understanding_service.h"
#include "platform/feature_print.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::analysis;

namespace {

// Forty words in ten seconds make four words a second, enough for the profile rules to treat the
// clip as spoken. An empty transcript ends up as quiet content instead.
vantorel::core::TranscriptSegments richTranscript() {
    QStringList words;
    for (int i = 0; i < 40; ++i) words << QStringLiteral("talking");
    return {vantorel::core::TranscriptSegment::make(0, 10, words.join(' '))};
}

}  // namespace

TEST(FacelessProfile, SampleTimes) {
    // Each time is the middle of an equal slice: 10 s in 4 slices of 2.5 s gives 1.25 first, then
    // steps of 2.5. Neither the very start nor the very end is sampled.
    EXPECT_EQ(FacelessVoiceOver::faceSampleTimes(10.0, 4),
              (std::vector<double>{1.25, 3.75, 6.25, 8.75}));
}

TEST(FacelessProfile, FaceSamplingOnDrawnFaces) {
    QTemporaryDir dir;
    const QString face = testmedia::faceVideo(dir.path(), true, 3.0);
    const QString wall = testmedia::faceVideo(dir.path(), false, 3.0);
    ASSERT_FALSE(face.isEmpty());
    const auto withFace = FacelessVoiceOver::sampleFaceHitRate(face, 3);
    EXPECT_EQ(withFace.sampled, 3);
    EXPECT_EQ(withFace.faces, 3);
    EXPECT_EQ(FacelessVoiceOver::sampleFaceHitRate(face, 0).sampled, 0);
    // Called directly, the sampler throws on a missing file; the classifier below turns the same
    // failure into a profile.
    EXPECT_THROW(FacelessVoiceOver::sampleFaceHitRate(QDir(dir.path()).filePath("missing.mp4"), 3),
                 AnalysisError);

    // No sample is passed in, so the classifier takes one from the video itself. Without faces,
    // the dense transcript decides for a voice-over.
    EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile(wall, richTranscript(), {}, {}, {}),
              FacelessProfile::facelessWithVO);
    // A failed sample is the safe talking head.
    EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile(QDir(dir.path()).filePath("missing.mp4"),
                                                         richTranscript(), {}, {}, {}),
              FacelessProfile::talkingHead);
}

// The picture scan's own read gives the frames the face sample's seeks give,
// so both count the same faces; a video too short to sample gives none and
// the highlight scope does not sample; a read that cannot give every frame
// gives none.
TEST(FacelessProfile, ScanReadGivesTheFramesOfTheSeeks) {
    QTemporaryDir dir;
    const QString face = testmedia::faceVideo(dir.path(), true, 3.0);
    const QString wall = testmedia::faceVideo(dir.path(), false, 3.0);
    ASSERT_FALSE(face.isEmpty() || wall.isEmpty());
    const QString joined = QDir(dir.path()).filePath("face-then-wall.mp4");
    // Joins 3 s with a face and 3 s without, so the face count depends on sampling the right
    // times.
    ASSERT_TRUE(vantorel::testing::runFFmpeg(
        {"-i", face, "-i", wall, "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v",
         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", joined}));

    const auto scan = ContentScanService::scanAll(joined);
    ASSERT_TRUE(scan.faceFrames.has_value());
    const MediaInfo info = probeMedia(joined);
    // Uses the sample times, size limit and pixel format of the face sample, since the comparison
    // below is on raw pixels and any difference in scaling or channel order would break it.
    const auto seeks = grabFrames(
        joined, info,
        FacelessVoiceOver::faceSampleTimes(info.duration, FacelessVoiceOver::kDefaultFrames),
        FacelessVoiceOver::kMaxFrameSide, FacelessVoiceOver::kMaxFrameSide,
        vantorel::platform::PixelFormat::Bgr24);
    // Must stop the test on a mismatch, because the loop indexes both lists with one counter.
    ASSERT_EQ(scan.faceFrames->size(), seeks.size());
    for (std::size_t i = 0; i < seeks.size(); ++i)
        EXPECT_TRUE((*scan.faceFrames)[i].pixels == seeks[i].pixels) << i;
    const auto fromRead = FacelessVoiceOver::faceSampleOf(*scan.faceFrames);
    const auto fromSeeks =
        FacelessVoiceOver::sampleFaceHitRate(joined, FacelessVoiceOver::kDefaultFrames);
    EXPECT_EQ(fromRead.sampled, 10);
    // Ten samples over 6 s fall at 0.3, 0.9, 1.5, 2.1 and 2.7 in the face half and from 3.3 on in
    // the other, hence five.
    EXPECT_EQ(fromRead.faces, 5);
    EXPECT_EQ(fromRead.sampled, fromSeeks.sampled);
    EXPECT_EQ(fromRead.faces, fromSeeks.faces);

    EXPECT_FALSE(
        ContentScanService::scanAll(joined, {}, {}, ContentScanService::Scope::highlightSignals)
            .faceFrames.has_value());
    // A picture that ends before the sound leaves the later times without a
    // frame: the scan gives none, and the seeks give the frames there are.
    const QString shortPicture = QDir(dir.path()).filePath("short-picture.mp4");
    // The picture lasts 2 s and the sound 6 s. Of ten times spread over about 6 s, 0.3, 0.9 and
    // 1.5 have a picture, while those from 2.1 on lie past its end.
    ASSERT_TRUE(vantorel::testing::runFFmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=2", "-f", "lavfi", "-i",
         "sine=duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-y", shortPicture}));
    EXPECT_FALSE(ContentScanService::scanAll(shortPicture).faceFrames.has_value());
    const auto seeksOnly =
        FacelessVoiceOver::sampleFaceHitRate(shortPicture, FacelessVoiceOver::kDefaultFrames);
    EXPECT_GT(seeksOnly.sampled, 0);
    EXPECT_LT(seeksOnly.sampled, FacelessVoiceOver::kDefaultFrames);

    QTemporaryDir shortDir;
    const QString brief = testmedia::faceVideo(shortDir.path(), true, 0.4);
    ASSERT_FALSE(brief.isEmpty());
    const auto briefScan = ContentScanService::scanAll(brief);
    // A present but empty list means there was nothing to sample; an absent one means the scan has
    // no frames to offer. Callers have to tell the two apart.
    ASSERT_TRUE(briefScan.faceFrames.has_value());
    EXPECT_TRUE(briefScan.faceFrames->empty());
}

TEST(FacelessProfile, RulesOnGivenSamples) {
    const auto rich = richTranscript();
    struct Case {
        FaceSample sample;
        std::optional<AudioBackdrop> backdrop;
        bool musicBedFeatures;
        FacelessProfile expected;
    };
    // The first rows bracket the face share: 4/10 and 3/8 (0.375) make a talking head, 3/10 does
    // not. The backdrop rows turn on the second value, where 0.19 is quiet and 0.2 is not, and on
    // the last, where 0 keeps the voice-over even at 0.1. A given backdrop also outranks the music
    // bed flag, which decides only in the final row.
    const std::vector<Case> cases{
        {{10, 4}, {}, false, FacelessProfile::talkingHead},
        {{10, 3}, {}, false, FacelessProfile::facelessWithVO},
        {{8, 3}, {}, false, FacelessProfile::talkingHead},
        {{0, 0}, AudioBackdrop{0.45, 0.19, 0.0, 1}, false, FacelessProfile::silentOrASMR},
        {{10, 0}, AudioBackdrop{0.45, 0.2, 0.0, 1}, false, FacelessProfile::facelessWithVO},
        {{10, 0}, AudioBackdrop{0.45, 0.1, 0.0, 0}, true, FacelessProfile::facelessWithVO},
        {{10, 0}, {}, true, FacelessProfile::silentOrASMR},
    };
    for (const auto& c : cases) {
        std::optional<ASMRAudioAnalyzer::AudioFeatures> features;
        if (c.musicBedFeatures) {
            features = ASMRAudioAnalyzer::zeroFeatures(3);
            features->isLikelyMusicBed = true;
        }
        // The path names no real file. A supplied sample keeps the classifier from opening it;
        // otherwise the failed read would give a talking head in every row.
        EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile("unused", rich, {}, c.backdrop,
                                                             features, c.sample),
                  c.expected)
            << c.sample.faces << "/" << c.sample.sampled;
    }
    // Thin speech: quiet content whatever the faces.
    EXPECT_EQ(
        FacelessVoiceOver::classifyFacelessProfile("unused", {}, {}, {}, {}, FaceSample{10, 10}),
        FacelessProfile::silentOrASMR);
}

TEST(VisualUnderstanding, LabelsAndPrints) {
    EXPECT_EQ(VisualUnderstandingService::displayLabel(QStringLiteral("golden_retriever"), 0.5),
              QStringLiteral("Golden Retriever"));
    // The confidence must be above 0.15: 0.16 gives a label, exactly 0.15 gives none.
    EXPECT_EQ(VisualUnderstandingService::displayLabel(QStringLiteral("dog"), 0.16),
              QStringLiteral("Dog"));
    EXPECT_FALSE(VisualUnderstandingService::displayLabel(QStringLiteral("dog"), 0.15));
    EXPECT_FALSE(VisualUnderstandingService::displayLabel(std::nullopt, 0.9));

    QTemporaryDir dir;
    const QString video = testmedia::faceVideo(dir.path(), true, 3.0);
    std::vector<vantorel::core::ActivitySegment> segments(5);
    for (int i = 0; i < 5; ++i) {
        segments[std::size_t(i)].startTime = i * 0.5;
        segments[std::size_t(i)].endTime = i * 0.5 + 0.5;
        segments[std::size_t(i)].keyframeTime = i * 0.5;
    }
    segments[4].keyframeTime = 99.0;  // past the end: comes back unchanged
    segments[4].activityLabel = QStringLiteral("Kept");
    std::vector<double> fractions;
    const auto enriched = VisualUnderstandingService().analyzeFrames(
        segments, video, {},
        [&](const vantorel::core::Progress& p) { fractions.push_back(p.fraction); });
    ASSERT_EQ(enriched.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(enriched[std::size_t(i)].featurePrintData.has_value()) << i;
        // Parses the stored bytes back, so data that is present but unreadable as a print fails
        // too.
        EXPECT_TRUE(
            vantorel::platform::FeaturePrint::fromData(*enriched[std::size_t(i)].featurePrintData));
        EXPECT_FALSE(enriched[std::size_t(i)].activityLabel.has_value());
    }
    EXPECT_FALSE(enriched[4].featurePrintData.has_value());
    EXPECT_EQ(enriched[4].activityLabel, QStringLiteral("Kept"));
    // Five segments give six reports, and the unreachable keyframe does not keep the last one from
    // arriving at 1.0.
    EXPECT_EQ(fractions.size(), 6u);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(VisualUnderstandingService().analyzeFrames({}, video, {}).empty());
}

// A keyframe at one of the scan's sample times takes the scan's print, which
// is the print of the very frame a decode would give; a changed file or
// another time is decoded again.
TEST(VisualUnderstanding, KeyframesOfAScannedFileTakeTheScansPrints) {
    QTemporaryDir dir;
    const QString video = testmedia::scenesVideo(dir.path());
    const QString other = testmedia::movingBoxVideo(dir.path());
    ASSERT_FALSE(video.isEmpty() || other.isEmpty());
    const auto scan = ContentScanService::scanAll(video);
    const auto otherScan = ContentScanService::scanAll(other);
    const auto& times = scan.visual.sampleTimes;
    // Index 17 is the highest sample used below.
    ASSERT_GE(times.size(), 18u);
    std::vector<vantorel::core::ActivitySegment> segments;
    // Four keyframes sit exactly on sample times; the fifth is 0.25 s past one, so no kept print
    // fits it.
    for (double t : {times[1], times[5], times[8], times[17], times[3] + 0.25}) {
        vantorel::core::ActivitySegment segment;
        segment.startTime = t;
        segment.endTime = t + 1.0;
        segment.keyframeTime = t;
        segments.push_back(segment);
    }
    // Builds a new service on each call, so kept prints can only take effect if they live outside
    // the object. A missing print becomes an empty array, which keeps the positions aligned.
    auto printsOf = [&] {
        std::vector<QByteArray> prints;
        for (const auto& s : VisualUnderstandingService().analyzeFrames(segments, video, {}))
            prints.push_back(s.featurePrintData.value_or(QByteArray()));
        return prints;
    };
    auto otherPrint = [&](std::size_t sample) {
        return otherScan.visual.featurePrints.at(sample).value().toData();
    };
    const auto decoded = printsOf();
    // Without this check, two lists of empty prints would compare equal and the later expectations
    // would prove nothing.
    for (const auto& print : decoded) ASSERT_FALSE(print.isEmpty());

    VisualUnderstandingService::keepScannedPrints(video, times, scan.visual.featurePrints);
    EXPECT_EQ(printsOf(), decoded) << "the scan's own prints";

    // Prints kept for the file are taken as they are: no decode looks again.
    auto foreign = scan.visual.featurePrints;
    // Puts another video's prints under this video's times, so the result shows whether a print
    // was kept or decoded. The copy stops at the shorter list, and later entries stay this video's
    // own.
    for (std::size_t i = 0; i < foreign.size() && i < otherScan.visual.featurePrints.size(); ++i)
        foreign[i] = otherScan.visual.featurePrints[i];
    VisualUnderstandingService::keepScannedPrints(video, times, foreign);
    // The first three must be the other video's prints. Sample 17 may hold either video's print or
    // none, and with none the keyframe falls back to a decode. The fifth lies between samples and
    // is always decoded.
    const std::vector<QByteArray> kept = {otherPrint(1), otherPrint(5), otherPrint(8),
                                          foreign.at(17) ? foreign[17]->toData() : decoded[3],
                                          decoded[4]};
    EXPECT_EQ(printsOf(), kept) << "kept prints, and a time between samples decoded";

    // The file changed after its scan: its kept prints no longer count.
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves only the modification time, a full minute ahead so that it surely differs. The content
    // is unchanged, so a new decode must match the first one and not the other video's prints.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(printsOf(), decoded) << "a changed file";
}
